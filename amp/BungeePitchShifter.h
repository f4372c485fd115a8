#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace RubberBand { class RubberBandStretcher; }

/** A streaming pitch shifter over a real-time time-stretch engine, processing
    an audio buffer in place.

    Every stream starts silent: the output queue begins with the stream's delay
    in zeros, so the shifted signal follows without gaps whatever the block size.
    Should the engine ever fall behind, the frames it has are placed at the end
    of the block, leaving zeros before them. A pitch change takes effect at the
    engine's next analysis step and does not restart the stream; prepare() and
    restart() do.

    Nothing is allocated after prepare(), also not on a pitch change: the
    engine (Rubber Band's finer engine, R3, with its short window) builds its
    resampling tables for a new ratio into storage it grows on demand, so
    prepare() runs it once through every whole-semitone ratio from -12 to +12
    on silence (a few tens of milliseconds per channel). */
class BungeePitchShifter : public juce::dsp::ProcessorBase
{
public:
    BungeePitchShifter();
    ~BungeePitchShifter() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    /** Shifts the buffer's channels in place (at most the prepared channel count
        and maximum block size). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Frequency factor, e.g. 2 for an octave up. */
    void setPitch (float ratio) noexcept;

    /** 2^(semitones / 12), in single precision: the ratios prepare() readies the engine for. */
    static float ratioForSemitones (int semitones) noexcept;

    static constexpr int largestShiftSemitones = 12;
    float getPitch() const noexcept { return pitchRatio; }

    /** Starts a new stream (silence, then the shifted input) without allocating. */
    void restart() noexcept;

    /** How far the output lags the input in the current stream, in samples. */
    int getDelaySamples() const noexcept { return streamDelay; }

    /** The engine never gets more frames than this per call. */
    static constexpr int engineChunkFrames = 64;

private:
    struct Channel;

    void startStream (Channel& channel) noexcept;
    void visitEveryRatio (Channel& channel, const std::vector<float>& input) noexcept;
    void runAndDiscard (Channel& channel, const float* input, int numFrames) noexcept;
    void feed (Channel& channel, const float* input, int numFrames) noexcept;
    void collectOutput (Channel& channel) noexcept;
    void writeBlock (Channel& channel, float* block, int numFrames, int availableBefore) noexcept;
    void popFrames (Channel& channel, float* destination, int numFrames) noexcept;
    int computeStreamDelay (const Channel& channel) const noexcept;

    std::vector<std::unique_ptr<Channel>> channels;
    std::vector<float> silence;
    std::vector<float> discardScratch;
    int maximumBlockSize = 0;
    int queueCapacity = 0;
    int streamDelay = 0;
    float pitchRatio = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BungeePitchShifter)
};
