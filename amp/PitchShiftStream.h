#pragma once

#include "BackgroundBuildThread.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

namespace RubberBand { class RubberBandStretcher; }

/** A streaming pitch shifter over a real-time time-stretch engine, processing
    an audio buffer in place, synchronously: the work of BungeePitchShifter,
    which runs it on a worker thread ahead of the audio thread. Its output
    depends only on the sequence of calls it is given.

    Every stream starts silent: the output queue begins with the stream's delay
    in zeros, so the shifted signal follows without gaps whatever the block size.
    Should the engine ever fall behind, the frames it has are placed at the end
    of the block, leaving zeros before them. A pitch change takes effect at the
    engine's next analysis step and does not restart the stream; prepare() does.

    The audio thread neither waits for a build nor resets a playing engine or
    clears its whole queue. When the transposer is switched off (idle()), its
    channels are given silence, at the cost of playing, until nothing of what
    they played is left in the engines or queues; then they rest. Switched on
    again they carry on where they were, in step. Switched on before they were
    empty (restart()), what is left of the earlier audio is handed out as
    zeros and the new audio fades in after it, so audio queued before a pause
    is never replayed. A channel left out of the blocks while another plays (a
    stereo input switched to mono) rests at once and starts a fresh stream
    when it is back: its engine's reset and the delay's zeros cost tens of
    microseconds.

    Nothing is allocated after prepare(), also not on a pitch change: the
    engine (Rubber Band's finer engine, R3, with its short window) builds its
    resampling tables for a new ratio into storage it grows on demand, so
    building the engine runs it once through every whole-semitone ratio from
    -12 to +12 on silence (a few tens of milliseconds per channel).

    The engine is given each ratio as a fraction with a small denominator
    (within 0.03 cent of the semitone ratios): its resampler's tables hold
    one entry per unit of the fraction's numerator, so that a change of ratio
    rebuilds a table of hundreds of entries instead of tens of thousands.

    The engine takes about 4 MB and 70 ms per channel to build. prepare()
    builds it at once; prepareWithoutEngine() leaves that until the shifter
    is first used and then has it built, stream started, on the process's
    background build thread, the shifter giving silence until it is ready
    (about 0.1 s). Rendering offline (setRendersOffline), where blocking is
    allowed, the block that first needs the engine builds it there and then
    (or waits for the build under way), so an export sounds as playback does. */
class PitchShiftStream : public juce::dsp::ProcessorBase
{
public:
    PitchShiftStream();
    ~PitchShiftStream() override;

    /** Builds the engine at once. Allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Prepares everything but the engine, which is built in the background
        when the shifter is first used (process or restart). Allocates. */
    void prepareWithoutEngine (const juce::dsp::ProcessSpec& spec);

    /** True once the engine is in place (at once after prepare()). */
    bool isEngineReady() const noexcept { return ! channels.empty(); }
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    /** Shifts the buffer's channels in place (at most the prepared channel count
        and maximum block size). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The same on numChannels arrays of numFrames samples. */
    void process (float* const* channelData, int numChannels, int numFrames) noexcept;

    /** Frequency factor, e.g. 2 for an octave up. */
    void setPitch (float ratio) noexcept;

    /** 2^(semitones / 12), in single precision: the ratios prepare() readies the engine for. */
    static float ratioForSemitones (int semitones) noexcept;

    /** The ratio the engine is given for a requested ratio: the nearest
        fraction whose denominator is at most maxRatioDenominator. */
    static double engineRatioFor (float ratio) noexcept;

    static constexpr int maxRatioDenominator = 1000;

    static constexpr int largestShiftSemitones = 12;
    float getPitch() const noexcept { return pitchRatio; }

    /** Drops what the shifter holds of the audio before a pause: its rest is
        handed out as zeros, then the new input follows. Neither allocates,
        clears nor resets anything. */
    void restart() noexcept;

    /** A block in which the shifter is not used: channels still holding audio
        are given numFrames of silence, the output dropped. */
    void idle (int numFrames) noexcept;

    /** True when no channel plays or still holds audio: idle() would do nothing. */
    bool isAtRest() const noexcept;

    /** Offline, a missing engine is built on the calling thread when it is
        needed (blocking); in real time it never is. */
    void setRendersOffline (bool offline) noexcept { rendersOffline = offline; }

    /** How far the output lags the input in the current stream, in samples. */
    int getDelaySamples() const noexcept { return streamDelay; }

    /** The engine never gets more frames than this per call. */
    static constexpr int engineChunkFrames = 64;

private:
    struct Channel;
    class EngineBuild;
    using Channels = std::vector<std::unique_ptr<Channel>>;

    struct StreamLayout
    {
        int queueCapacity = 0;
        int maximumBlockSize = 0;
    };

    void prepareQueues (const juce::dsp::ProcessSpec& spec);
    void buildEngine (Channels& destination, const juce::dsp::ProcessSpec& spec, double initialRatio,
                      std::vector<float>& scratch) const;
    void stopBackgroundBuild();
    bool ensureEngine() noexcept;
    bool takeBuiltEngine() noexcept;
    void buildEngineHere() noexcept;
    static int startStream (Channel& channel, const StreamLayout& streamLayout, std::vector<float>& scratch) noexcept;
    static void visitEveryRatio (Channel& channel, const std::vector<float>& input, double initialRatio,
                                 std::vector<float>& scratch) noexcept;
    static void runAndDiscard (Channel& channel, const float* input, int numFrames, std::vector<float>& scratch) noexcept;
    static void feed (Channel& channel, const float* input, int numFrames, const StreamLayout& streamLayout,
                      std::vector<float>& scratch) noexcept;
    static void collectOutput (Channel& channel, const StreamLayout& streamLayout, std::vector<float>& scratch) noexcept;
    void playChannel (Channel& channel, float* samples, int numFrames) noexcept;
    void resumeChannel (Channel& channel) noexcept;
    void stopChannel (Channel& channel) noexcept;
    void drainChannel (Channel& channel, int numFrames) noexcept;
    static void feedSilence (Channel& channel, int numFrames, const StreamLayout& streamLayout, std::vector<float>& scratch) noexcept;
    void muteEarlierAudio (Channel& channel, float* block, int numFrames) noexcept;
    void writeBlock (Channel& channel, float* block, int numFrames, int availableBefore) noexcept;
    void popFrames (Channel& channel, float* destination, int numFrames) noexcept;
    void dropFrames (Channel& channel, int numFrames) noexcept;
    static int computeStreamDelay (const Channel& channel) noexcept;
    static int computeDrainFrames (const Channel& channel, const StreamLayout& streamLayout) noexcept;

    Channels channels;
    std::unique_ptr<EngineBuild> backgroundBuild;
    std::shared_ptr<BackgroundBuildThread> buildThread;
    std::vector<float> discardScratch;
    StreamLayout layout;
    int streamDelay = 0;
    int drainFrames = 0;
    float pitchRatio = 1.0f;
    std::atomic<float> ratioForBuild { 1.0f };
    bool rendersOffline = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShiftStream)
};
