#pragma once

#include <cstdint>
#include <vector>

/** Streams one channel from one sample rate to another through a
    Kaiser-windowed sinc low-pass.

    Positions run on an exact integer clock: input sample i sits at tick
    i * inputTicks, output sample n at tick firstOutputTick + n * outputTicks
    (with rates of whole hertz, ticks of 1 / (inputRate * outputRate / gcd)
    second make both steps whole numbers), so the two sides never drift apart
    however long the stream runs. Each output is the windowed sinc centred on
    its position over the inputs around it. Where an input sample holds at
    most maxExactPhases tick positions (every common pair of rates), each
    position has its own row of taps; otherwise taps come from 256 rows per
    input sample, interpolated linearly between the two nearest (an error
    below -95 dB of the signal).

    The history starts with `leadingZeros` zero inputs, as if the stream had
    been silent before, so that the first outputs can reach back.

    prepare() allocates; push(), numReady(), pull() and reset() do not.
*/
class FractionalResampler
{
public:
    struct Design
    {
        std::int64_t inputTicks = 1;
        std::int64_t outputTicks = 1;
        std::int64_t firstOutputTick = 0;
        double cutoff = 0.5;       // of the low-pass, in cycles per input sample
        double halfWidth = 16.0;   // of the window, in input samples
        double kaiserBeta = 7.0;
        int leadingZeros = 0;
    };

    static constexpr int phasesPerSample = 256;
    static constexpr std::int64_t maxExactPhases = 4096;

    /** Builds the phase table and a history for up to maxInputPerPush new inputs at a time. */
    void prepare (const Design& design, int maxInputPerPush);

    /** Back to the start: only the leading zeros in the history, no output taken. */
    void reset() noexcept;

    /** Appends inputs (at most maxInputPerPush at a time). */
    void push (const float* input, int numSamples) noexcept;

    /** How many outputs the inputs so far determine (not yet pulled). */
    int numReady() const noexcept;

    /** Writes up to maxSamples ready outputs; returns how many it wrote. */
    int pull (float* output, int maxSamples) noexcept;

    /** Moves on by up to maxSamples ready outputs without working them out;
        returns how many. */
    int skip (int maxSamples) noexcept;

    /** The taps each output reads (twice the window's half-width, rounded up). */
    int getNumTaps() const noexcept { return numTaps; }

    /** The windowed sinc at u input samples from the output's position. */
    static double kernel (double u, double cutoff, double halfWidth, double kaiserBeta) noexcept;

private:
    /** Drops the inputs no future output reads, to make room for `incoming` more. */
    void makeRoom (int incoming) noexcept;
    float nextOutput() const noexcept;

    /** The inputs the history holds; past them, room for the padding taps. */
    int capacity() const noexcept { return static_cast<int> (history.size()) - rowLength; }
    void advance() noexcept;

    Design design;
    int numTaps = 0;
    int halfTaps = 0;
    int rowLength = 0;   // numTaps rounded up to whole vectors, the rest zeros
    bool exactPhases = false;
    std::vector<float> rows; // a row of taps per phase
    std::vector<float> history;
    std::int64_t historyStart = 0; // input index of history[0]
    int historyLength = 0;

    // The next output's tick, and the input it is centred after with the ticks past it.
    std::int64_t nextOutputTick = 0;
    std::int64_t nextCentre = 0;
    std::int64_t nextRemainder = 0;
    std::int64_t centreStep = 0, remainderStep = 0;
};
