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

    // Real-time, single-threaded, short window for a low delay; no phase resets
    // at detected transients (they detune and modulate sustained notes); the
    // pitch method that changes ratio without discontinuities.
    constexpr Stretcher::Options engineOptions = Stretcher::OptionProcessRealTime
                                               | Stretcher::OptionThreadingNever
                                               | Stretcher::OptionEngineFaster
                                               | Stretcher::OptionWindowShort
                                               | Stretcher::OptionTransientsSmooth
                                               | Stretcher::OptionPitchHighConsistency
                                               | Stretcher::OptionChannelsApart;

    // Room in the output queue beyond the delay and two blocks.
    constexpr int queueHeadroomFrames = 16384;
}

BungeePitchShifter::BungeePitchShifter() = default;
BungeePitchShifter::~BungeePitchShifter() = default;

void BungeePitchShifter::prepare (const juce::dsp::ProcessSpec& spec)
{
    channels.clear();

    maximumBlockSize = (int) spec.maximumBlockSize;
    queueCapacity = 2 * maximumBlockSize + queueHeadroomFrames;
    silence.assign ((size_t) engineChunkFrames, 0.0f);
    discardScratch.assign ((size_t) queueHeadroomFrames, 0.0f);

    const auto rate = (size_t) juce::roundToInt (spec.sampleRate);

    for (juce::uint32 c = 0; c < spec.numChannels; ++c)
    {
        auto channel = std::make_unique<Channel>();
        channel->stretcher = std::make_unique<Stretcher> (rate, 1, engineOptions, 1.0, (double) pitchRatio);
        channel->stretcher->setMaxProcessSize ((size_t) engineChunkFrames);
        channel->queue.assign ((size_t) queueCapacity, 0.0f);
        startStream (*channel);
        channels.push_back (std::move (channel));
    }
}

void BungeePitchShifter::setPitch (float ratio) noexcept
{
    pitchRatio = ratio;

    for (auto& channel : channels)
        if (channel->stretcher->getPitchScale() != (double) ratio)
            channel->stretcher->setPitchScale ((double) ratio);
}

void BungeePitchShifter::restart() noexcept
{
    for (auto& channel : channels)
        startStream (*channel);
}

int BungeePitchShifter::computeStreamDelay (const Channel& channel) const noexcept
{
    // The engine wants its start pad of silence and drops its start delay; the
    // frames it still owes then never exceed this bound (checked for every
    // semitone from -12 to 12 at 44.1, 48 and 96 kHz and blocks of 1 to 4096).
    const auto pad = (int) channel.stretcher->getPreferredStartPad();
    const auto startDelay = (int) channel.stretcher->getStartDelay();
    return startDelay + pad + juce::jmax (pad / 4, (startDelay - pad / 2) / 2);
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
