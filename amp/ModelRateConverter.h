#pragma once

#include "FractionalResampler.h"

#include <array>
#include <vector>

/** Carries the preamp's signal from the host's rate to the rate the preamp
    models were trained at (44.1 kHz) and back, so that the networks always
    run at their own rate: a network's output is the input plus the
    network's, and at low gains the two nearly cancel, which a network run at
    another rate cannot keep.

    Both ways use a Kaiser-windowed sinc (beta 7) cut off at 0.455 of the
    lower of the two rates, 20 samples of the lower rate to each side: flat
    within 0.005 dB up to 0.4 of the lower rate, at least 40 dB down from half
    of it and 75 dB down from 0.55 of it, so the harmonics the networks make
    above a lower host rate's half are filtered out before they fold back.

    The whole trip delays the signal by a whole number of host samples
    (getLatencySamples(), about 0.9 ms at 48 kHz and above, 1.25 ms at 32 kHz
    and 1.8 ms at 22.05 kHz); at 44.1 kHz nothing is converted and nothing is
    delayed. prepare() allocates; nothing else does.
*/
class ModelRateConverter
{
public:
    static constexpr double modelRate = 44100.0;
    static constexpr int maxChannels = 2;
    static constexpr double cutoffOfLowerRate = 0.455;
    static constexpr double halfWidthAtLowerRate = 20.0;
    static constexpr double kaiserBeta = 7.0;

    /** Sets up both ways for the host's rate and largest block (rates are
        taken to the nearest hertz). */
    void prepare (double hostRate, int maximumHostBlock);

    /** Clears both ways' histories: the stream starts again from silence. */
    void reset() noexcept;

    /** False at 44.1 kHz, where the networks run on the host's samples. */
    bool isActive() const noexcept { return active; }

    /** The delay of the trip there and back, in host samples. */
    int getLatencySamples() const noexcept { return latencySamples; }

    /** The most model-rate samples one host block of the prepared size gives. */
    int getMaximumModelSamples() const noexcept { return maximumModelSamples; }

    /** Converts numSamples host samples on each of numChannels channels to
        the model's rate; returns how many model samples each channel got. */
    int toModelRate (const float* const* host, int numChannels, int numSamples, float* const* model) noexcept;

    /** Takes the model samples of the same block and writes the block's
        numSamples host samples. */
    void fromModelRate (const float* const* model, int numChannels, int numModelSamples, float* const* host,
                        int numSamples) noexcept;

    /** Host samples that had to be written as silence because the way back
        ran short (never, with the latency it reports). */
    int getShortfalls() const noexcept { return shortfalls; }

private:
    bool active = false;
    int latencySamples = 0;
    int maximumModelSamples = 0;
    int shortfalls = 0;
    std::array<FractionalResampler, maxChannels> toModel, fromModel;
    std::vector<float> silence;
};
