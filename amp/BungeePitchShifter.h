#pragma once

#include "PitchShiftStream.h"
#include "WakeUpSignal.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <vector>

/** A streaming pitch shifter whose work runs on a worker thread, ahead of the
    audio thread: the audio thread's cost stays small and even, however the
    engine bunches its work.

    The engine (PitchShiftStream, which see) analyses a channel's input a
    window at a time: a step costs a few hundred microseconds per channel
    every few blocks and cannot be split, so at small blocks a single step
    outlasts half of a block. Here the audio thread only records its calls
    (pitch changes, restarts, blocks and pauses) into a lock-free queue with
    the input frames, and takes the block's output from a ring the worker
    fills, indexed by the stream's frame position. The worker looks for calls
    every millisecond while they come (being woken from the audio thread's
    core in every block would cost that thread more than the rest of this
    front), replays them on the stream in the same order and sizes, so the engine
    sees exactly the calls it would have been given: the output is the
    stream's output delayed by getAheadFrames(): the prepared maximum block
    size and 6 ms when the worker runs with real-time scheduling, 12 ms when
    the process may not have it (room for the worker to be woken and run a
    step of every channel, also on a busy machine, at the cost of a few
    milliseconds more delay on the 40 to 80 ms the engine itself needs).

    The audio thread never waits: frames the worker has not delivered in time
    play as zeros (counted by getLateFrames()), and the stream stays in step,
    its frames being placed by position. Should the worker fall so far behind
    that the queue fills, calls are dropped (counted by getDroppedCalls()) and
    the stream restarts cleanly once there is room again. Once the stream
    has given out everything it held, pauses send the worker nothing: it
    dozes until the shifter is used again. After restart()
    nothing the stream made before it is played, nor on a channel left out of
    blocks (a stereo input switched to mono) anything from before it came
    back: as without the lead, neither replays audio from before a pause.

    Rendering offline (setRendersOffline), the calls run on the calling thread
    before its block's output is taken: an export sounds exactly as a timely
    playback, with the same delay, whatever the machine's speed.

    Nothing on the audio thread allocates, locks or waits after prepare. */
class BungeePitchShifter : public juce::dsp::ProcessorBase
{
public:
    BungeePitchShifter();
    ~BungeePitchShifter() override;

    /** Builds the engine at once and starts the worker. Allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Prepares everything but the engine, which is built in the background
        when the shifter is first used (process or restart). Allocates. */
    void prepareWithoutEngine (const juce::dsp::ProcessSpec& spec);

    /** True once the engine is in place (at once after prepare()). */
    bool isEngineReady() const noexcept { return engineReady.load (std::memory_order_acquire); }
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    /** Shifts the buffer's channels in place (at most the prepared channel count;
        longer blocks than prepared are taken in prepared-size pieces). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Frequency factor, e.g. 2 for an octave up. */
    void setPitch (float ratio) noexcept;

    /** 2^(semitones / 12), in single precision: the ratios prepare() readies the engine for. */
    static float ratioForSemitones (int semitones) noexcept { return PitchShiftStream::ratioForSemitones (semitones); }

    float getPitch() const noexcept { return pitchRatio; }

    /** Drops what the shifter holds of the audio before a pause: its rest is
        handed out as zeros, then the new input follows. */
    void restart() noexcept;

    /** A block in which the shifter is not used: channels still holding audio
        are given numFrames of silence, the output dropped. */
    void idle (int numFrames) noexcept;

    /** Offline, the calls run on the calling thread (blocking, and building a
        missing engine there); in real time they run on the worker. */
    void setRendersOffline (bool offline) noexcept { rendersOffline.store (offline, std::memory_order_relaxed); }

    /** How far the output lags the input in the current stream, in samples. */
    int getDelaySamples() const noexcept { return streamDelay.load (std::memory_order_relaxed) + aheadFrames; }

    /** How far the worker runs ahead of the audio thread, in frames. */
    int getAheadFrames() const noexcept { return aheadFrames; }

    /** Frames played as zeros because the worker had not delivered them in time. */
    juce::int64 getLateFrames() const noexcept { return lateFrames.load (std::memory_order_relaxed); }

    /** Calls dropped because the worker's queue was full. */
    juce::int64 getDroppedCalls() const noexcept { return droppedCalls.load (std::memory_order_relaxed); }

    /** For tests, never the audio thread: returns once the worker has run
        every call given so far, so that unpaced blocks sound as timely ones. */
    void waitForWorker() noexcept;

    /** For tests, never the audio thread: keeps the worker from running calls
        until released (a late worker on demand). */
    void holdWorkerForTesting (bool hold) noexcept;

    /** Calls run so far (by the worker, or offline by the calling thread). */
    juce::int64 getCallsRun() const noexcept { return commandsDone.load (std::memory_order_acquire); }

    /** The calls the queue holds. */
    static constexpr int commandCapacity = 4096;

private:
    struct Command
    {
        enum class Type { pitch, restart, process, idle, resync, rest };
        Type type = Type::process;
        int numChannels = 0;
        int numFrames = 0;
        juce::int64 position = 0;
        float ratio = 1.0f;
    };

    class Worker;

    template <typename PrepareStream>
    void prepareWith (const juce::dsp::ProcessSpec& spec, PrepareStream&& prepareStream);
    bool startWorker();
    void stopWorker();
    void processPiece (juce::AudioBuffer<float>& buffer, int numChannels, int start, int numFrames) noexcept;
    bool push (const Command& command) noexcept;
    bool pushOne (const Command& command) noexcept;
    bool streamHasRested() const noexcept;
    bool hasRoomForInput (int numFrames) const noexcept;
    void resyncIfDropped() noexcept;
    void drop() noexcept;
    void deliver() noexcept;
    void readOutput (juce::AudioBuffer<float>& buffer, int numChannels, int start, int numFrames) noexcept;
    float* ringChannel (std::vector<float>& ring, int channel) noexcept;

    // The consumer's side: the worker, or the calling thread offline.
    /** True when there were calls to run. */
    bool runCommands() noexcept;
    void execute (const Command& command) noexcept;
    void runProcess (const Command& command) noexcept;
    void writeZeros (juce::int64 from, juce::int64 numFrames) noexcept;

    PitchShiftStream stream;
    std::unique_ptr<Worker> worker;
    WakeUpSignal wakeUp;
    juce::CriticalSection consumerLock;

    std::vector<Command> commands;
    juce::AbstractFifo commandFifo { 1 };
    std::vector<float> inputRing, outputRing;
    std::vector<float> workerBlock;
    std::vector<float*> workerChannels;
    int ringCapacity = 0;
    int numPreparedChannels = 0;
    int maximumBlockSize = 0;
    int aheadFrames = 0;

    // Audio thread only.
    juce::int64 position = 0;
    juce::int64 mutedBefore = 0;
    std::vector<juce::int64> channelMutedBefore;
    juce::int64 commandsSent = 0;
    juce::int64 sentUpTo = 0;        // the frames the calls given so far account for
    juce::int64 inputNeededFrom = 0; // no input before it is read any more
    bool dropped = false;
    float pitchRatio = 1.0f;

    // Also read by the worker, for the calls it happens to run offline.
    std::atomic<bool> rendersOffline { false };

    // Written by the consumer.
    std::atomic<juce::int64> producedUpTo { 0 };
    std::atomic<juce::int64> commandsDone { 0 };
    std::atomic<int> streamDelay { 0 };
    std::atomic<bool> engineReady { false };
    std::atomic<bool> streamAtRest { true };
    std::atomic<bool> workerDozing { false };

    std::atomic<juce::int64> lateFrames { 0 };
    std::atomic<juce::int64> droppedCalls { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BungeePitchShifter)
};
