#include "BungeePitchShifter.h"

#include <thread>

namespace
{
    // Beyond a block: time for the worker to be woken and to run an analysis
    // step of every channel (about half a millisecond each). Scheduled in real
    // time, the worker runs within a fraction of a millisecond of its wake-up;
    // at an ordinary priority the scheduler lets it wait behind other programs
    // on its core, measured up to about 10 ms with compilers running beside it.
    constexpr double aheadSecondsRealtime = 0.006;
    constexpr double aheadSecondsOrdinary = 0.012;

    // While calls come, the worker looks for them every millisecond: a wake-up
    // from the audio thread's core costs that thread tens of microseconds on a
    // virtual machine (measured: +16 us median, +630 us at the 99.9th
    // percentile per block), its own timer nothing. After a tenth of a second
    // without calls it dozes, and the audio thread wakes it.
    constexpr int workerPollMs = 1;
    constexpr int workerDozeMs = 100;
    constexpr int emptyPollsBeforeDozing = 100;
}

/** Runs the recorded calls on the stream as they come. */
class BungeePitchShifter::Worker : public juce::Thread
{
public:
    explicit Worker (BungeePitchShifter& shifterToServe) : juce::Thread ("Pitch shifter"), shifter (shifterToServe) {}

    void run() override
    {
        int emptyPolls = 0;

        while (! threadShouldExit())
        {
            const auto dozing = emptyPolls >= emptyPollsBeforeDozing;
            shifter.workerDozing.store (dozing, std::memory_order_seq_cst);

            // A call given just before the audio thread could see the worker doze is not left waiting.
            if (! dozing || shifter.commandFifo.getNumReady() == 0)
                shifter.wakeUp.wait (dozing ? workerDozeMs : workerPollMs);
            shifter.workerDozing.store (false, std::memory_order_seq_cst);

            emptyPolls = shifter.runCommands() ? 0 : emptyPolls + 1;
        }
    }

private:
    BungeePitchShifter& shifter;
};

BungeePitchShifter::BungeePitchShifter() = default;

BungeePitchShifter::~BungeePitchShifter()
{
    stopWorker();
}

void BungeePitchShifter::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareWith (spec, [this] (const juce::dsp::ProcessSpec& s) { stream.prepare (s); });
}

void BungeePitchShifter::prepareWithoutEngine (const juce::dsp::ProcessSpec& spec)
{
    prepareWith (spec, [this] (const juce::dsp::ProcessSpec& s) { stream.prepareWithoutEngine (s); });
}

template <typename PrepareStream>
void BungeePitchShifter::prepareWith (const juce::dsp::ProcessSpec& spec, PrepareStream&& prepareStream)
{
    stopWorker();

    stream.setPitch (pitchRatio);
    prepareStream (spec);

    numPreparedChannels = (int) spec.numChannels;
    maximumBlockSize = (int) spec.maximumBlockSize;
    const auto longestLead = maximumBlockSize + juce::roundToInt (aheadSecondsOrdinary * spec.sampleRate);

    // The worker may fall behind by most of a ring before calls are dropped;
    // the output it writes never reaches the frames being read (the ring
    // holds the lead, a block being read and one being written).
    ringCapacity = juce::nextPowerOfTwo (juce::jmax (16384, 4 * (longestLead + maximumBlockSize)));
    inputRing.assign ((size_t) (ringCapacity * numPreparedChannels), 0.0f);
    outputRing.assign ((size_t) (ringCapacity * numPreparedChannels), 0.0f);
    workerBlock.assign ((size_t) (maximumBlockSize * numPreparedChannels), 0.0f);
    workerChannels.resize ((size_t) numPreparedChannels);
    for (int c = 0; c < numPreparedChannels; ++c)
        workerChannels[(size_t) c] = workerBlock.data() + c * maximumBlockSize;

    commands.assign ((size_t) commandCapacity + 1, Command {});
    commandFifo.setTotalSize (commandCapacity + 1);
    commandFifo.reset();

    position = 0;
    mutedBefore = 0;
    sentUpTo = 0;
    inputNeededFrom = 0;
    channelMutedBefore.assign ((size_t) numPreparedChannels, 0);
    commandsSent = 0;
    dropped = false;
    producedUpTo.store (0);
    commandsDone.store (0);
    streamDelay.store (stream.getDelaySamples());
    engineReady.store (stream.isEngineReady());
    streamAtRest.store (stream.isAtRest());

    const auto realtime = startWorker();
    aheadFrames = maximumBlockSize + juce::roundToInt ((realtime ? aheadSecondsRealtime : aheadSecondsOrdinary) * spec.sampleRate);
}

bool BungeePitchShifter::startWorker()
{
    worker = std::make_unique<Worker> (*this);

    // Real-time scheduling where the process may have it, else the highest ordinary priority.
    juce::Thread::RealtimeOptions options;
    options.priority = 8;
    if (worker->startRealtimeThread (options))
        return true;

    worker->startThread (juce::Thread::Priority::highest);
    return false;
}

void BungeePitchShifter::stopWorker()
{
    if (worker == nullptr)
        return;

    worker->signalThreadShouldExit();
    wakeUp.signal();
    worker->stopThread (-1);
    worker.reset();
}

void BungeePitchShifter::setPitch (float ratio) noexcept
{
    pitchRatio = ratio;

    if (worker == nullptr)
    {
        stream.setPitch (ratio);
        return;
    }

    resyncIfDropped();
    if (dropped || ! push ({ Command::Type::pitch, 0, 0, position, ratio }))
        drop();
}

void BungeePitchShifter::restart() noexcept
{
    if (worker == nullptr)
    {
        stream.restart();
        return;
    }

    // What the stream made before now is not played, also what is still on its way.
    mutedBefore = position;

    resyncIfDropped();
    if (dropped || ! push ({ Command::Type::restart, 0, 0, position, pitchRatio }))
        drop();
}

void BungeePitchShifter::idle (int numFrames) noexcept
{
    if (worker == nullptr || numFrames <= 0)
        return;

    resyncIfDropped();

    // A stream that has given out all it held would only be handed silence
    // to drop: the worker is left to doze, the frames are accounted for when
    // the shifter is next used.
    if (! dropped && streamHasRested())
    {
        position += numFrames;
        return;
    }

    if (dropped || ! push ({ Command::Type::idle, 0, numFrames, position, pitchRatio }))
        drop();

    position += numFrames;
    deliver();
}

void BungeePitchShifter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (worker == nullptr || maximumBlockSize <= 0)
        return;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), numPreparedChannels);
    const auto numFrames = buffer.getNumSamples();

    for (int start = 0; start < numFrames; start += maximumBlockSize)
        processPiece (buffer, numChannels, start, juce::jmin (maximumBlockSize, numFrames - start));
}

void BungeePitchShifter::processPiece (juce::AudioBuffer<float>& buffer, int numChannels, int start, int numFrames) noexcept
{
    resyncIfDropped();

    if (! dropped && hasRoomForInput (numFrames))
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto* input = buffer.getReadPointer (c, start);
            auto* ring = ringChannel (inputRing, c);
            const auto index = (int) (position & (ringCapacity - 1));
            const auto firstPart = juce::jmin (numFrames, ringCapacity - index);
            std::copy_n (input, firstPart, ring + index);
            std::copy_n (input + firstPart, numFrames - firstPart, ring);
        }

        if (! push ({ Command::Type::process, numChannels, numFrames, position, pitchRatio }))
            drop();
    }
    else
    {
        drop();
    }

    // A channel left out rests at once: back, it plays nothing from before.
    for (int c = numChannels; c < numPreparedChannels; ++c)
        channelMutedBefore[(size_t) c] = position + numFrames;

    deliver();
    readOutput (buffer, numChannels, start, numFrames);
    position += numFrames;
}

bool BungeePitchShifter::hasRoomForInput (int numFrames) const noexcept
{
    // The worker still reads the input from where it has produced up to, or
    // from where the stream goes on after dropped calls or a rest (also one
    // still to be sent).
    const auto stillRead = sentUpTo < position ? position
                                               : juce::jmax (producedUpTo.load (std::memory_order_acquire), inputNeededFrom);
    return position + numFrames - stillRead <= ringCapacity;
}

bool BungeePitchShifter::streamHasRested() const noexcept
{
    return commandsDone.load (std::memory_order_acquire) == commandsSent
        && streamAtRest.load (std::memory_order_relaxed);
}

bool BungeePitchShifter::push (const Command& command) noexcept
{
    // The frames of a rest (or of dropped calls) come first: as silence, and
    // nothing the stream made before them is played.
    if (sentUpTo < position)
    {
        if (! pushOne ({ Command::Type::rest, 0, 0, position, pitchRatio }))
            return false;

        sentUpTo = position;
        mutedBefore = juce::jmax (mutedBefore, position);
        inputNeededFrom = position;
    }

    if (! pushOne (command))
        return false;

    sentUpTo = juce::jmax (sentUpTo, command.position + command.numFrames);
    return true;
}

bool BungeePitchShifter::pushOne (const Command& command) noexcept
{
    int start1, size1, start2, size2;
    commandFifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 == 0)
        return false;

    commands[(size_t) (size1 > 0 ? start1 : start2)] = command;
    commandFifo.finishedWrite (1);
    ++commandsSent;
    return true;
}

void BungeePitchShifter::drop() noexcept
{
    dropped = true;
    droppedCalls.fetch_add (1, std::memory_order_relaxed);
}

void BungeePitchShifter::resyncIfDropped() noexcept
{
    // Once the worker has run every call it was given, the stream restarts at
    // the current position with the current pitch.
    if (! dropped || commandsDone.load (std::memory_order_acquire) != commandsSent)
        return;

    if (push ({ Command::Type::resync, 0, 0, position, pitchRatio }))
    {
        inputNeededFrom = position;
        dropped = false;
    }
}

void BungeePitchShifter::deliver() noexcept
{
    if (rendersOffline.load (std::memory_order_relaxed))
    {
        runCommands();
        return;
    }

    // The polling worker finds the calls by itself; it is woken when it dozes,
    // or should it lag by half its lead.
    const auto pending = position - producedUpTo.load (std::memory_order_relaxed);
    if (workerDozing.load (std::memory_order_seq_cst) || pending >= maximumBlockSize + aheadFrames / 2)
        wakeUp.signal();
}

float* BungeePitchShifter::ringChannel (std::vector<float>& ring, int channel) noexcept
{
    return ring.data() + (size_t) channel * (size_t) ringCapacity;
}

void BungeePitchShifter::readOutput (juce::AudioBuffer<float>& buffer, int numChannels, int start, int numFrames) noexcept
{
    const auto from = position - aheadFrames;
    const auto produced = producedUpTo.load (std::memory_order_acquire);
    const auto framesFrom = [from, numFrames] (juce::int64 limit, int lowest)
    {
        return (int) juce::jlimit ((juce::int64) lowest, (juce::int64) numFrames, limit - from);
    };

    // Zeros before the stream's start or a restart, then what the worker has
    // delivered, then zeros for what it has not.
    const auto mutedOnEveryChannel = framesFrom (mutedBefore, 0);
    const auto late = numFrames - framesFrom (produced, mutedOnEveryChannel);
    if (late > 0)
        lateFrames.fetch_add (late, std::memory_order_relaxed);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto muted = framesFrom (juce::jmax (mutedBefore, channelMutedBefore[(size_t) c]), 0);
        const auto ready = framesFrom (produced, muted);
        auto* output = buffer.getWritePointer (c, start);
        std::fill_n (output, muted, 0.0f);

        const auto* ring = ringChannel (outputRing, c);
        const auto index = (int) ((from + muted) & (ringCapacity - 1));
        const auto count = ready - muted;
        const auto firstPart = juce::jmin (count, ringCapacity - index);
        std::copy_n (ring + index, firstPart, output + muted);
        std::copy_n (ring, count - firstPart, output + muted + firstPart);

        std::fill_n (output + ready, numFrames - ready, 0.0f);
    }
}

bool BungeePitchShifter::runCommands() noexcept
{
    const juce::ScopedLock consumer (consumerLock);
    bool ranAny = false;

    for (;;)
    {
        int start1, size1, start2, size2;
        commandFifo.prepareToRead (1, start1, size1, start2, size2);
        if (size1 + size2 == 0)
            break;

        // Offline, a missing engine is built by whichever thread runs the call
        // (the calling one waits for it): an export never plays the silence
        // of an engine still being built.
        stream.setRendersOffline (rendersOffline.load (std::memory_order_relaxed));

        execute (commands[(size_t) (size1 > 0 ? start1 : start2)]);
        commandFifo.finishedRead (1);

        engineReady.store (stream.isEngineReady(), std::memory_order_release);
        streamAtRest.store (stream.isAtRest(), std::memory_order_relaxed);
        streamDelay.store (stream.getDelaySamples(), std::memory_order_relaxed);
        commandsDone.fetch_add (1, std::memory_order_release);
        ranAny = true;
    }

    return ranAny;
}

void BungeePitchShifter::execute (const Command& command) noexcept
{
    const auto produced = producedUpTo.load (std::memory_order_relaxed);

    switch (command.type)
    {
        case Command::Type::pitch:
            stream.setPitch (command.ratio);
            break;

        case Command::Type::restart:
            stream.restart();
            break;

        case Command::Type::resync:
            // Calls were dropped: their frames are zeros, and the stream starts afresh.
            writeZeros (produced, command.position - produced);
            stream.setPitch (command.ratio);
            stream.restart();
            producedUpTo.store (command.position, std::memory_order_release);
            break;

        case Command::Type::rest:
            // The stream gave out all it held; these frames had nothing to play.
            writeZeros (produced, command.position - produced);
            producedUpTo.store (command.position, std::memory_order_release);
            break;

        case Command::Type::idle:
            jassert (command.position == produced);
            stream.idle (command.numFrames);
            writeZeros (command.position, command.numFrames);
            producedUpTo.store (command.position + command.numFrames, std::memory_order_release);
            break;

        case Command::Type::process:
            jassert (command.position == produced);
            runProcess (command);
            producedUpTo.store (command.position + command.numFrames, std::memory_order_release);
            break;
    }
}

void BungeePitchShifter::runProcess (const Command& command) noexcept
{
    const auto numFrames = command.numFrames;
    const auto index = (int) (command.position & (ringCapacity - 1));
    const auto firstPart = juce::jmin (numFrames, ringCapacity - index);

    for (int c = 0; c < command.numChannels; ++c)
    {
        const auto* ring = ringChannel (inputRing, c);
        auto* block = workerChannels[(size_t) c];
        std::copy_n (ring + index, firstPart, block);
        std::copy_n (ring, numFrames - firstPart, block + firstPart);
    }

    stream.process (workerChannels.data(), command.numChannels, numFrames);

    for (int c = 0; c < numPreparedChannels; ++c)
    {
        auto* ring = ringChannel (outputRing, c);

        // A channel left out of the block plays nothing there.
        if (c >= command.numChannels)
        {
            std::fill_n (ring + index, firstPart, 0.0f);
            std::fill_n (ring, numFrames - firstPart, 0.0f);
            continue;
        }

        const auto* block = workerChannels[(size_t) c];
        std::copy_n (block, firstPart, ring + index);
        std::copy_n (block + firstPart, numFrames - firstPart, ring);
    }
}

void BungeePitchShifter::writeZeros (juce::int64 from, juce::int64 numFrames) noexcept
{
    // Only the last ring's worth can still be read.
    const auto count = (int) juce::jmin (numFrames, (juce::int64) ringCapacity);
    if (count <= 0)
        return;

    const auto index = (int) ((from + numFrames - count) & (ringCapacity - 1));
    const auto firstPart = juce::jmin (count, ringCapacity - index);

    for (int c = 0; c < numPreparedChannels; ++c)
    {
        auto* ring = ringChannel (outputRing, c);
        std::fill_n (ring + index, firstPart, 0.0f);
        std::fill_n (ring, count - firstPart, 0.0f);
    }
}

void BungeePitchShifter::waitForWorker() noexcept
{
    if (worker == nullptr)
        return;

    wakeUp.signal();
    while (commandsDone.load (std::memory_order_acquire) != commandsSent)
        std::this_thread::sleep_for (std::chrono::microseconds (20));
}

void BungeePitchShifter::holdWorkerForTesting (bool hold) noexcept
{
    if (hold)
        consumerLock.enter();
    else
        consumerLock.exit();
}
