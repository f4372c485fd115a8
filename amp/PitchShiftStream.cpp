#include "PitchShiftStream.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

/** One channel's engine and its output queue (a ring of synthesised frames). */
struct PitchShiftStream::Channel
{
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    std::vector<float> queue;
    int readIndex = 0;
    int available = 0;
    int framesToDiscard = 0;
    int silenceToFeed = 0;  // silence still owed before nothing played is left in the engine or queue
    int framesToMute = 0;   // output frames that may still carry audio from before a restart
    int fadeInToGo = 0;     // frames of the fade-in that follows a mute
    bool playing = false;   // fed input in its last block
    bool outOfStep = false; // rested while another channel played on
};

namespace
{
    using Stretcher = RubberBand::RubberBandStretcher;

    // Rubber Band's finer engine (R3), real-time and single-threaded, with its
    // short window for the lower delay, and the pitch method that changes ratio
    // without discontinuities. Its faster engine (R2) has half the delay but,
    // measured on sines from 110 Hz to 1 kHz over every shift from -12 to +12,
    // misses the level by up to 12 dB, lands at a level that depends on what it
    // played before a restart, and below 32 kHz allocates on ratio changes;
    // this engine holds the level within 0.1 dB at every rate.
    constexpr Stretcher::Options engineOptions = Stretcher::OptionProcessRealTime
                                               | Stretcher::OptionThreadingNever
                                               | Stretcher::OptionEngineFiner
                                               | Stretcher::OptionWindowShort
                                               | Stretcher::OptionPitchHighConsistency
                                               | Stretcher::OptionChannelsApart;

    // Room in the output queue beyond the delay and two blocks.
    constexpr int queueHeadroomFrames = 16384;

    // Input the engine runs on for each ratio while it is readied: enough for
    // its resampler to run at that ratio at every sample rate.
    constexpr int framesPerRatio = 1024;

    // The new audio after a mute comes in over this many frames instead of at
    // full level from the middle of a wave.
    constexpr int fadeInFrames = 256;

    const float silentChunk[PitchShiftStream::engineChunkFrames] = {};
}

float PitchShiftStream::ratioForSemitones (int semitones) noexcept
{
    return std::pow (2.0f, (float) semitones / 12.0f);
}

double PitchShiftStream::engineRatioFor (float ratio) noexcept
{
    // The last continued-fraction convergent whose denominator fits.
    if (! (ratio > 0.0f) || ! std::isfinite (ratio))
        return 1.0;

    long long numerator = 1, denominator = 0, previousNumerator = 0, previousDenominator = 1;
    auto rest = (double) ratio;

    for (int term = 0; term < 32; ++term)
    {
        const auto whole = (long long) std::floor (rest);
        const auto nextNumerator = whole * numerator + previousNumerator;
        const auto nextDenominator = whole * denominator + previousDenominator;

        if (nextDenominator > maxRatioDenominator)
            break;

        previousNumerator = numerator;
        previousDenominator = denominator;
        numerator = nextNumerator;
        denominator = nextDenominator;

        const auto fraction = rest - (double) whole;
        if (fraction < 1.0e-12)
            break;
        rest = 1.0 / fraction;
    }

    return (double) numerator / (double) denominator;
}

/** Builds the engine, its stream started, on the background build thread for
    a shifter prepared without it. */
class PitchShiftStream::EngineBuild : public BackgroundBuildThread::Job
{
public:
    EngineBuild (const PitchShiftStream& shifterToBuildFor, const juce::dsp::ProcessSpec& specToBuildFor)
        : shifter (shifterToBuildFor), spec (specToBuildFor), layout (shifterToBuildFor.layout)
    {
    }

    void build() override
    {
        std::vector<float> scratch ((size_t) queueHeadroomFrames, 0.0f);
        const auto ratio = engineRatioFor (shifter.ratioForBuild.load (std::memory_order_relaxed));
        shifter.buildEngine (built, spec, ratio, scratch);

        for (auto& channel : built)
            streamDelay = startStream (*channel, layout, scratch);

        if (! built.empty())
            drainFrames = computeDrainFrames (*built.front(), layout);

        ready.store (true, std::memory_order_release);
    }

    const PitchShiftStream& shifter;
    const juce::dsp::ProcessSpec spec;
    const StreamLayout layout;
    Channels built;
    int streamDelay = 0;
    int drainFrames = 0;
    std::atomic<bool> ready { false };
    bool requested = false; // audio thread only
};

PitchShiftStream::PitchShiftStream() = default;

PitchShiftStream::~PitchShiftStream()
{
    stopBackgroundBuild();
}

void PitchShiftStream::stopBackgroundBuild()
{
    if (backgroundBuild != nullptr && buildThread != nullptr)
        buildThread->remove (*backgroundBuild);

    backgroundBuild.reset();
}

void PitchShiftStream::prepareQueues (const juce::dsp::ProcessSpec& spec)
{
    stopBackgroundBuild();
    channels.clear();

    layout.maximumBlockSize = (int) spec.maximumBlockSize;
    layout.queueCapacity = 2 * layout.maximumBlockSize + queueHeadroomFrames;
    discardScratch.assign ((size_t) queueHeadroomFrames, 0.0f);
}

void PitchShiftStream::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareQueues (spec);
    buildEngine (channels, spec, engineRatioFor (pitchRatio), discardScratch);

    for (auto& channel : channels)
    {
        channel->stretcher->setPitchScale (engineRatioFor (pitchRatio));
        streamDelay = startStream (*channel, layout, discardScratch);
    }

    if (! channels.empty())
        drainFrames = computeDrainFrames (*channels.front(), layout);
}

void PitchShiftStream::prepareWithoutEngine (const juce::dsp::ProcessSpec& spec)
{
    prepareQueues (spec);

    if (buildThread == nullptr)
        buildThread = BackgroundBuildThread::getInstance();

    backgroundBuild = std::make_unique<EngineBuild> (*this, spec);
    buildThread->add (*backgroundBuild);
}

void PitchShiftStream::buildEngine (Channels& destination, const juce::dsp::ProcessSpec& spec, double initialRatio,
                                      std::vector<float>& scratch) const
{
    const auto rate = (size_t) juce::roundToInt (spec.sampleRate);

    // Silence: it readies the resampler as well as any signal would and leaves
    // nothing of itself in the engine.
    const std::vector<float> silentInput ((size_t) framesPerRatio, 0.0f);

    for (juce::uint32 c = 0; c < spec.numChannels; ++c)
    {
        auto channel = std::make_unique<Channel>();
        channel->stretcher = std::make_unique<Stretcher> (rate, 1, engineOptions, 1.0, initialRatio);
        channel->stretcher->setMaxProcessSize ((size_t) engineChunkFrames);
        channel->queue.assign ((size_t) layout.queueCapacity, 0.0f);
        visitEveryRatio (*channel, silentInput, initialRatio, scratch);
        destination.push_back (std::move (channel));
    }
}

bool PitchShiftStream::ensureEngine() noexcept
{
    if (! channels.empty())
        return true;

    if (backgroundBuild == nullptr)
        return false;

    if (rendersOffline)
        buildEngineHere();

    return takeBuiltEngine();
}

void PitchShiftStream::buildEngineHere() noexcept
{
    // Offline only: waits for a build under way, or builds on this thread.
    buildThread->remove (*backgroundBuild);

    if (! backgroundBuild->ready.load (std::memory_order_acquire))
        backgroundBuild->build();
}

bool PitchShiftStream::takeBuiltEngine() noexcept
{
    if (! backgroundBuild->ready.load (std::memory_order_acquire))
    {
        if (! backgroundBuild->requested)
        {
            backgroundBuild->requested = true;
            buildThread->request (*backgroundBuild);
        }
        return false;
    }

    // Both vectors are only swapped: the audio thread neither allocates nor
    // frees, and the streams were started on the build thread.
    channels.swap (backgroundBuild->built);
    streamDelay = backgroundBuild->streamDelay;
    drainFrames = backgroundBuild->drainFrames;
    setPitch (pitchRatio);
    return true;
}

void PitchShiftStream::visitEveryRatio (Channel& channel, const std::vector<float>& input, double initialRatio,
                                          std::vector<float>& scratch) noexcept
{
    // The engine's resampler alternates between two states, and each grows its
    // tables to the largest ratio it has met: two rounds through every ratio,
    // with one extra change between them, leave both states big enough.
    auto& stretcher = *channel.stretcher;

    for (int round = 0; round < 2; ++round)
    {
        for (int semitones = -largestShiftSemitones; semitones <= largestShiftSemitones; ++semitones)
        {
            if (semitones == 0)
                continue;

            stretcher.setPitchScale (engineRatioFor (ratioForSemitones (semitones)));
            runAndDiscard (channel, input.data(), (int) input.size(), scratch);
        }

        if (round == 0)
        {
            stretcher.setPitchScale (1.0);
            runAndDiscard (channel, input.data(), (int) input.size(), scratch);
        }
    }

    stretcher.setPitchScale (initialRatio);
}

void PitchShiftStream::runAndDiscard (Channel& channel, const float* input, int numFrames,
                                        std::vector<float>& scratch) noexcept
{
    auto& stretcher = *channel.stretcher;

    for (int done = 0; done < numFrames; done += engineChunkFrames)
    {
        const float* chunk = input + done;
        stretcher.process (&chunk, (size_t) juce::jmin (engineChunkFrames, numFrames - done), false);

        for (auto ready = stretcher.available(); ready > 0; ready = stretcher.available())
        {
            float* destination = scratch.data();
            if (stretcher.retrieve (&destination, (size_t) juce::jmin (ready, (int) scratch.size())) == 0)
                break;
        }
    }
}

void PitchShiftStream::setPitch (float ratio) noexcept
{
    pitchRatio = ratio;
    ratioForBuild.store (ratio, std::memory_order_relaxed);
    const auto engineRatio = engineRatioFor (ratio);

    for (auto& channel : channels)
        if (channel->stretcher->getPitchScale() != engineRatio)
            channel->stretcher->setPitchScale (engineRatio);
}

void PitchShiftStream::restart() noexcept
{
    // Without its engine yet, the shifter has one built (its stream starts fresh).
    if (! ensureEngine())
        return;

    for (auto& channel : channels)
        stopChannel (*channel);
}

void PitchShiftStream::idle (int numFrames) noexcept
{
    // All channels rest together: they stay in step.
    for (auto& channel : channels)
        drainChannel (*channel, numFrames);
}

bool PitchShiftStream::isAtRest() const noexcept
{
    return std::none_of (channels.begin(), channels.end(),
                         [] (const auto& channel) { return channel->playing || channel->silenceToFeed > 0; });
}

int PitchShiftStream::computeStreamDelay (const Channel& channel) noexcept
{
    // The engine wants its start pad of silence and drops its start delay; the
    // frames it still owes then stay below the two together plus 80 frames
    // (measured for every semitone from -12 to 12 at 11.025 to 192 kHz and
    // blocks of 1 to 4096): two of our engine chunks cover that.
    const auto pad = (int) channel.stretcher->getPreferredStartPad();
    const auto startDelay = (int) channel.stretcher->getStartDelay();
    return startDelay + pad + 2 * engineChunkFrames;
}

int PitchShiftStream::computeDrainFrames (const Channel& channel, const StreamLayout& streamLayout) noexcept
{
    // What a stopped channel still holds of its audio leaves within the
    // stream's delay, longest at the lowest ratio (an octave down: a start
    // delay of twice the pad), plus the engine's window (twice the pad) and a
    // block.
    const auto pad = (int) channel.stretcher->getPreferredStartPad();
    const auto longestStreamDelay = 2 * pad + pad + 2 * engineChunkFrames;
    return longestStreamDelay + 2 * pad + streamLayout.maximumBlockSize;
}

int PitchShiftStream::startStream (Channel& channel, const StreamLayout& streamLayout, std::vector<float>& scratch) noexcept
{
    // The audio thread calls this only for a channel that came back after it
    // was left out: the engine's reset, the pad and the delay's zeros in the
    // queue cost tens of microseconds. The first stream starts where the
    // engine is built.
    auto& stretcher = *channel.stretcher;
    stretcher.reset();

    channel.framesToDiscard = (int) stretcher.getStartDelay();
    channel.readIndex = 0;

    // The silence before the stream: the queue starts with the delay in zeros.
    const auto delay = juce::jmin (computeStreamDelay (channel), streamLayout.queueCapacity - 2 * streamLayout.maximumBlockSize);
    std::fill_n (channel.queue.begin(), delay, 0.0f);
    channel.available = delay;

    feedSilence (channel, (int) stretcher.getPreferredStartPad(), streamLayout, scratch);

    channel.silenceToFeed = 0;
    channel.framesToMute = 0;
    channel.fadeInToGo = 0;
    channel.playing = false;
    channel.outOfStep = false;
    return delay;
}

void PitchShiftStream::process (juce::AudioBuffer<float>& buffer) noexcept
{
    process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void PitchShiftStream::process (float* const* channelData, int numChannelsGiven, int numFrames) noexcept
{
    jassert (numFrames <= layout.maximumBlockSize);

    if (layout.maximumBlockSize <= 0)
        return;

    // Silence until an engine built in the background is in place.
    if (! ensureEngine())
    {
        for (int c = 0; c < numChannelsGiven; ++c)
            std::fill_n (channelData[c], numFrames, 0.0f);
        return;
    }

    const auto numChannels = juce::jmin (numChannelsGiven, (int) channels.size());

    for (int c = 0; c < (int) channels.size(); ++c)
    {
        auto& channel = *channels[(size_t) c];

        if (c < numChannels)
        {
            playChannel (channel, channelData[c], numFrames);
            continue;
        }

        // Left out while the others play (a stereo input switched to mono): it
        // rests at once, as emptying it would cost as much as playing it, and
        // starts a stream of its own when it is back.
        stopChannel (channel);
        channel.outOfStep = true;
    }
}

void PitchShiftStream::playChannel (Channel& channel, float* samples, int numFrames) noexcept
{
    if (! channel.playing)
        resumeChannel (channel);

    // Blocks longer than announced are taken in announced-size pieces.
    for (int start = 0; start < numFrames; start += layout.maximumBlockSize)
    {
        const auto pieceFrames = juce::jmin (layout.maximumBlockSize, numFrames - start);
        const auto availableBefore = channel.available;
        feed (channel, samples + start, pieceFrames, layout, discardScratch);
        writeBlock (channel, samples + start, pieceFrames, availableBefore);
        muteEarlierAudio (channel, samples + start, pieceFrames);
    }
}

void PitchShiftStream::resumeChannel (Channel& channel) noexcept
{
    // Empty, its engine's reset clears little and its queue needs zeros only
    // for the delay: a fresh stream costs a few tens of microseconds.
    if (channel.outOfStep)
        startStream (channel, layout, discardScratch);

    // Whatever of the earlier audio the channel still holds comes out within
    // the silence it is still owed: those frames are handed out as zeros.
    channel.framesToMute = channel.silenceToFeed;
    channel.fadeInToGo = channel.framesToMute > 0 ? fadeInFrames : 0;
    channel.silenceToFeed = 0;
    channel.playing = true;
}

void PitchShiftStream::stopChannel (Channel& channel) noexcept
{
    if (! channel.playing)
        return;

    channel.playing = false;
    channel.silenceToFeed = drainFrames;
    channel.framesToMute = 0;
    channel.fadeInToGo = 0;
}

void PitchShiftStream::drainChannel (Channel& channel, int numFrames) noexcept
{
    stopChannel (channel);

    // As much silence per block as a playing channel gets input: the cost of
    // emptying the engine is spread like that of playing.
    const auto frames = juce::jmin (numFrames, channel.silenceToFeed);
    for (int start = 0; start < frames; start += layout.maximumBlockSize)
    {
        const auto pieceFrames = juce::jmin (layout.maximumBlockSize, frames - start);
        feedSilence (channel, pieceFrames, layout, discardScratch);
        dropFrames (channel, juce::jmin (pieceFrames, channel.available));
    }
    channel.silenceToFeed -= frames;
}

void PitchShiftStream::feedSilence (Channel& channel, int numFrames, const StreamLayout& streamLayout,
                                      std::vector<float>& scratch) noexcept
{
    for (int done = 0; done < numFrames; done += engineChunkFrames)
    {
        const float* chunk = silentChunk;
        channel.stretcher->process (&chunk, (size_t) juce::jmin (engineChunkFrames, numFrames - done), false);
        collectOutput (channel, streamLayout, scratch);
    }
}

void PitchShiftStream::feed (Channel& channel, const float* input, int numFrames, const StreamLayout& streamLayout,
                               std::vector<float>& scratch) noexcept
{
    // Small chunks keep the engine's output close behind its input whatever the block size.
    for (int done = 0; done < numFrames; done += engineChunkFrames)
    {
        const float* chunk = input + done;
        channel.stretcher->process (&chunk, (size_t) juce::jmin (engineChunkFrames, numFrames - done), false);
        collectOutput (channel, streamLayout, scratch);
    }
}

void PitchShiftStream::collectOutput (Channel& channel, const StreamLayout& streamLayout, std::vector<float>& scratch) noexcept
{
    auto& stretcher = *channel.stretcher;
    const auto capacity = streamLayout.queueCapacity;

    for (auto ready = stretcher.available(); ready > 0; ready = stretcher.available())
    {
        size_t got = 0;

        if (channel.framesToDiscard > 0)
        {
            float* destination = scratch.data();
            const auto wanted = juce::jmin (ready, channel.framesToDiscard, (int) scratch.size());
            got = stretcher.retrieve (&destination, (size_t) wanted);
            channel.framesToDiscard -= (int) got;
        }
        else
        {
            const auto free = capacity - channel.available;
            if (free <= 0)
                return; // the rest waits inside the engine

            const auto writeIndex = (channel.readIndex + channel.available) % capacity;
            const auto contiguous = juce::jmin (free, capacity - writeIndex);
            float* destination = channel.queue.data() + writeIndex;
            got = stretcher.retrieve (&destination, (size_t) juce::jmin (ready, contiguous));
            channel.available += (int) got;
        }

        if (got == 0)
            return;
    }
}

void PitchShiftStream::popFrames (Channel& channel, float* destination, int numFrames) noexcept
{
    const auto capacity = layout.queueCapacity;
    const auto firstPart = juce::jmin (numFrames, capacity - channel.readIndex);
    std::copy_n (channel.queue.data() + channel.readIndex, firstPart, destination);
    std::copy_n (channel.queue.data(), numFrames - firstPart, destination + firstPart);
    dropFrames (channel, numFrames);
}

void PitchShiftStream::dropFrames (Channel& channel, int numFrames) noexcept
{
    channel.readIndex = (channel.readIndex + numFrames) % layout.queueCapacity;
    channel.available -= numFrames;
}

void PitchShiftStream::muteEarlierAudio (Channel& channel, float* block, int numFrames) noexcept
{
    const auto muted = juce::jmin (numFrames, channel.framesToMute);
    std::fill_n (block, muted, 0.0f);
    channel.framesToMute -= muted;

    for (int i = muted; i < numFrames && channel.fadeInToGo > 0; ++i, --channel.fadeInToGo)
        block[i] *= 1.0f - (float) channel.fadeInToGo / (float) fadeInFrames;
}

void PitchShiftStream::writeBlock (Channel& channel, float* block, int numFrames, int availableBefore) noexcept
{
    std::fill_n (block, numFrames, 0.0f);

    // Frames queued before this block go out first, from the start of the block.
    const auto handedOut = juce::jmin (numFrames, availableBefore);
    popFrames (channel, block, handedOut);

    const auto missing = numFrames - handedOut;
    if (missing == 0 || channel.available == 0)
        return;

    if (channel.available >= missing)
    {
        popFrames (channel, block + handedOut, missing);
        return;
    }

    // Fewer frames than the block needs: they go to its end, zeros before them.
    popFrames (channel, block + numFrames - channel.available, channel.available);
}
