#include "BungeePitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

/** One channel's engine and its output queue (a ring of synthesised frames). */
struct BungeePitchShifter::Channel
{
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    std::vector<float> queue;
    int readIndex = 0;
    int available = 0;
    int framesToDiscard = 0;
    bool fedSinceStart = false;
    bool fedLastBlock = true;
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
}

float BungeePitchShifter::ratioForSemitones (int semitones) noexcept
{
    return std::pow (2.0f, (float) semitones / 12.0f);
}

double BungeePitchShifter::engineRatioFor (float ratio) noexcept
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

/** Builds the engine on the background build thread for a shifter prepared without it. */
class BungeePitchShifter::EngineBuild : public BackgroundBuildThread::Job
{
public:
    EngineBuild (const BungeePitchShifter& shifterToBuildFor, const juce::dsp::ProcessSpec& specToBuildFor)
        : shifter (shifterToBuildFor), spec (specToBuildFor)
    {
    }

    void build() override
    {
        shifter.buildEngine (built, spec, 1.0);
        ready.store (true, std::memory_order_release);
    }

    const BungeePitchShifter& shifter;
    const juce::dsp::ProcessSpec spec;
    Channels built;
    std::atomic<bool> ready { false };
    bool requested = false; // audio thread only
};

BungeePitchShifter::BungeePitchShifter() = default;

BungeePitchShifter::~BungeePitchShifter()
{
    stopBackgroundBuild();
}

void BungeePitchShifter::stopBackgroundBuild()
{
    if (backgroundBuild != nullptr && buildThread != nullptr)
        buildThread->remove (*backgroundBuild);

    backgroundBuild.reset();
}

void BungeePitchShifter::prepareQueues (const juce::dsp::ProcessSpec& spec)
{
    stopBackgroundBuild();
    channels.clear();

    maximumBlockSize = (int) spec.maximumBlockSize;
    queueCapacity = 2 * maximumBlockSize + queueHeadroomFrames;
    silence.assign ((size_t) engineChunkFrames, 0.0f);
    discardScratch.assign ((size_t) queueHeadroomFrames, 0.0f);
}

void BungeePitchShifter::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareQueues (spec);
    buildEngine (channels, spec, engineRatioFor (pitchRatio));

    for (auto& channel : channels)
    {
        channel->stretcher->setPitchScale (engineRatioFor (pitchRatio));
        startStream (*channel);
    }
}

void BungeePitchShifter::prepareWithoutEngine (const juce::dsp::ProcessSpec& spec)
{
    prepareQueues (spec);

    if (buildThread == nullptr)
        buildThread = BackgroundBuildThread::getInstance();

    backgroundBuild = std::make_unique<EngineBuild> (*this, spec);
    buildThread->add (*backgroundBuild);
}

void BungeePitchShifter::buildEngine (Channels& destination, const juce::dsp::ProcessSpec& spec, double initialRatio) const
{
    const auto rate = (size_t) juce::roundToInt (spec.sampleRate);

    // Silence: it readies the resampler as well as any signal would and leaves
    // nothing of itself in the engine.
    const std::vector<float> silentInput ((size_t) framesPerRatio, 0.0f);
    std::vector<float> scratch ((size_t) queueHeadroomFrames, 0.0f);

    for (juce::uint32 c = 0; c < spec.numChannels; ++c)
    {
        auto channel = std::make_unique<Channel>();
        channel->stretcher = std::make_unique<Stretcher> (rate, 1, engineOptions, 1.0, initialRatio);
        channel->stretcher->setMaxProcessSize ((size_t) engineChunkFrames);
        channel->queue.assign ((size_t) queueCapacity, 0.0f);
        visitEveryRatio (*channel, silentInput, initialRatio, scratch);
        destination.push_back (std::move (channel));
    }
}

bool BungeePitchShifter::takeBuiltEngine() noexcept
{
    if (backgroundBuild == nullptr)
        return false;

    if (! backgroundBuild->ready.load (std::memory_order_acquire))
    {
        if (! backgroundBuild->requested)
        {
            backgroundBuild->requested = true;
            buildThread->request (*backgroundBuild);
        }
        return false;
    }

    // Both vectors are only swapped: the audio thread neither allocates nor frees.
    channels.swap (backgroundBuild->built);

    for (auto& channel : channels)
    {
        channel->stretcher->setPitchScale (engineRatioFor (pitchRatio));
        startStream (*channel);
    }
    return true;
}

void BungeePitchShifter::visitEveryRatio (Channel& channel, const std::vector<float>& input, double initialRatio,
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

void BungeePitchShifter::runAndDiscard (Channel& channel, const float* input, int numFrames,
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

void BungeePitchShifter::setPitch (float ratio) noexcept
{
    pitchRatio = ratio;
    const auto engineRatio = engineRatioFor (ratio);

    for (auto& channel : channels)
        if (channel->stretcher->getPitchScale() != engineRatio)
            channel->stretcher->setPitchScale (engineRatio);
}

void BungeePitchShifter::restart() noexcept
{
    // Without its engine yet, the shifter starts one (its stream starts when it is ready).
    if (channels.empty())
    {
        takeBuiltEngine();
        return;
    }

    for (auto& channel : channels)
        startStream (*channel);
}

int BungeePitchShifter::computeStreamDelay (const Channel& channel) const noexcept
{
    // The engine wants its start pad of silence and drops its start delay; the
    // frames it still owes then stay below the two together plus 80 frames
    // (measured for every semitone from -12 to 12 at 11.025 to 192 kHz and
    // blocks of 1 to 4096): two of our engine chunks cover that.
    const auto pad = (int) channel.stretcher->getPreferredStartPad();
    const auto startDelay = (int) channel.stretcher->getStartDelay();
    return startDelay + pad + 2 * engineChunkFrames;
}

void BungeePitchShifter::startStream (Channel& channel) noexcept
{
    auto& stretcher = *channel.stretcher;
    stretcher.reset();

    channel.framesToDiscard = (int) stretcher.getStartDelay();
    channel.readIndex = 0;

    // The silence before the stream: the queue starts with the delay in zeros.
    streamDelay = juce::jmin (computeStreamDelay (channel), queueCapacity - 2 * maximumBlockSize);
    std::fill (channel.queue.begin(), channel.queue.end(), 0.0f);
    channel.available = streamDelay;

    for (auto pad = (int) stretcher.getPreferredStartPad(); pad > 0; pad -= engineChunkFrames)
    {
        const float* input = silence.data();
        stretcher.process (&input, (size_t) juce::jmin (pad, engineChunkFrames), false);
        collectOutput (channel);
    }

    channel.fedSinceStart = false;
    channel.fedLastBlock = true;
}

void BungeePitchShifter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numFrames = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), (int) channels.size());
    jassert (numFrames <= maximumBlockSize);

    if (maximumBlockSize <= 0)
        return;

    // Silence until an engine built in the background is in place.
    if (channels.empty() && ! takeBuiltEngine())
    {
        buffer.clear();
        return;
    }

    for (int c = 0; c < (int) channels.size(); ++c)
    {
        auto& channel = *channels[(size_t) c];

        if (c >= numChannels)
        {
            channel.fedLastBlock = false;
            continue;
        }

        // A channel left out of earlier blocks would replay stale audio out of step.
        if (! channel.fedLastBlock && channel.fedSinceStart)
            startStream (channel);

        auto* samples = buffer.getWritePointer (c);

        // Blocks longer than announced are taken in announced-size pieces.
        for (int start = 0; start < numFrames; start += maximumBlockSize)
        {
            const auto pieceFrames = juce::jmin (maximumBlockSize, numFrames - start);
            const auto availableBefore = channel.available;
            feed (channel, samples + start, pieceFrames);
            writeBlock (channel, samples + start, pieceFrames, availableBefore);
        }

        channel.fedSinceStart = true;
        channel.fedLastBlock = true;
    }
}

void BungeePitchShifter::feed (Channel& channel, const float* input, int numFrames) noexcept
{
    // Small chunks keep the engine's output close behind its input whatever the block size.
    for (int done = 0; done < numFrames; done += engineChunkFrames)
    {
        const float* chunk = input + done;
        channel.stretcher->process (&chunk, (size_t) juce::jmin (engineChunkFrames, numFrames - done), false);
        collectOutput (channel);
    }
}

void BungeePitchShifter::collectOutput (Channel& channel) noexcept
{
    auto& stretcher = *channel.stretcher;

    for (auto ready = stretcher.available(); ready > 0; ready = stretcher.available())
    {
        size_t got = 0;

        if (channel.framesToDiscard > 0)
        {
            float* destination = discardScratch.data();
            const auto wanted = juce::jmin (ready, channel.framesToDiscard, (int) discardScratch.size());
            got = stretcher.retrieve (&destination, (size_t) wanted);
            channel.framesToDiscard -= (int) got;
        }
        else
        {
            const auto free = queueCapacity - channel.available;
            if (free <= 0)
                return; // the rest waits inside the engine

            const auto writeIndex = (channel.readIndex + channel.available) % queueCapacity;
            const auto contiguous = juce::jmin (free, queueCapacity - writeIndex);
            float* destination = channel.queue.data() + writeIndex;
            got = stretcher.retrieve (&destination, (size_t) juce::jmin (ready, contiguous));
            channel.available += (int) got;
        }

        if (got == 0)
            return;
    }
}

void BungeePitchShifter::popFrames (Channel& channel, float* destination, int numFrames) noexcept
{
    const auto firstPart = juce::jmin (numFrames, queueCapacity - channel.readIndex);
    std::copy_n (channel.queue.data() + channel.readIndex, firstPart, destination);
    std::copy_n (channel.queue.data(), numFrames - firstPart, destination + firstPart);

    channel.readIndex = (channel.readIndex + numFrames) % queueCapacity;
    channel.available -= numFrames;
}

void BungeePitchShifter::writeBlock (Channel& channel, float* block, int numFrames, int availableBefore) noexcept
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
