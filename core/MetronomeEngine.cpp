#include "MetronomeEngine.h"

#include "EngineResources.h"

#include <cmath>
#include <limits>

MetronomeEngine::MetronomeEngine()
{
    int size = 0;
    if (const auto* data = EngineResources::find ("metronome_click_wav", size))
        loadClickSample (data, (size_t) size);
}

MetronomeEngine::~MetronomeEngine()
{
    running = false;
}

bool MetronomeEngine::loadClickSample (const void* wavData, size_t sizeInBytes)
{
    auto decode = [&] (juce::AudioBuffer<float>& destination, double& fileRate)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            wavFormat.createReaderFor (new juce::MemoryInputStream (wavData, sizeInBytes, false), true));

        if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0)
            return false;

        destination.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        destination.clear();
        reader->read (&destination, 0, (int) reader->lengthInSamples, 0, true, true);
        fileRate = reader->sampleRate;
        return true;
    };

    juce::AudioBuffer<float> normal, accent;
    double normalRate = 0.0, accentRate = 0.0;

    if (wavData == nullptr || ! decode (normal, normalRate) || ! decode (accent, accentRate))
        return false;

    normalClick = std::move (normal);
    accentClick = std::move (accent);
    normalClickRate = normalRate;
    accentClickRate = accentRate;
    resampleClicks();
    return true;
}

void MetronomeEngine::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;

    if (normalClickResampled.getNumSamples() > 0 || accentClickResampled.getNumSamples() > 0)
        resampleClicks();

    if (blockSize > 0)
        scratch.setSize (2, blockSize, false, false, true);

    timingUpdateNeeded = true;
}

void MetronomeEngine::resampleClicks()
{
    resampleClick (normalClickRate / sampleRate, normalClick, normalClickResampled);
    resampleClick (accentClickRate / sampleRate, accentClick, accentClickResampled);
}

void MetronomeEngine::resampleClick (double ratio, const juce::AudioBuffer<float>& source,
                                     juce::AudioBuffer<float>& destination)
{
    const auto length = (int) (source.getNumSamples() / ratio);
    destination.setSize (source.getNumChannels(), juce::jmax (0, length));
    destination.clear();

    // At the file's own rate the click is copied as it is: the interpolator
    // would only delay it by its latency and cut off its end.
    if (ratio == 1.0)
    {
        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            destination.copyFrom (channel, 0, source, channel, 0, destination.getNumSamples());
        return;
    }

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        interpolator.process (ratio, source.getReadPointer (channel), destination.getWritePointer (channel),
                              destination.getNumSamples(), source.getNumSamples(), 0);
    }
}

void MetronomeEngine::start()
{
    startRequested = true;
    running = true;
}

void MetronomeEngine::stop()
{
    running = false;
    stopRequested = true;
}

void MetronomeEngine::setTempo (int newTempo)
{
    // A tempo of zero or less has no beat period; keep the last good one.
    if (newTempo > 0 && newTempo != tempo.load())
        tempo = newTempo;
}

void MetronomeEngine::tap()
{
    tapping = true;
    ++pendingTaps;
}

void MetronomeEngine::resetTapTempo()
{
    pendingTaps = 0;
    newTap = false;
    tapping = false;
    countingSinceLastTap = false;
    tapResetRequested = true;
}

void MetronomeEngine::applyPendingRequests()
{
    if (stopRequested.exchange (false))
    {
        sampleCounter = 0;
        beatIndex = 0;
        fractionalAccumulator = 0.0f;
    }

    if (startRequested.exchange (false))
    {
        beatIndex = 0;
        fractionalAccumulator = 0.0f;
        startPending = true;
    }

    if (tapResetRequested.exchange (false))
    {
        tapCount = 0;
        tapIntervals.fill (0);
        intervalsInUse = 1;
        samplesSinceLastTap = 0;
        countingSinceLastTap = false;
    }

    if (const auto taps = pendingTaps.exchange (0); taps > 0)
    {
        tapCount = juce::jmin (tapCount + taps, tapHistorySize);
        newTap = true;
    }
}

void MetronomeEngine::process (juce::AudioBuffer<float>& buffer)
{
    applyPendingRequests();

    const auto numSamples = buffer.getNumSamples();

    if (tapping.load())
        updateTapTempo (numSamples);

    // An empty block has no sample to place a click on: it must not use up a start.
    if (! running.load() || buffer.getNumChannels() == 0 || numSamples == 0)
        return;

    scratch.setSize (buffer.getNumChannels(), numSamples, false, false, true);
    scratch.clear();
    renderClicks (scratch);

    buffer.addFrom (0, 0, scratch, 0, 0, numSamples);
    if (buffer.getNumChannels() > 1)
        buffer.addFrom (1, 0, scratch, 1, 0, numSamples);
}

void MetronomeEngine::renderClicks (juce::AudioBuffer<float>& destination)
{
    const auto n = destination.getNumSamples();

    updateTiming();
    currentGainDb = requestedGainDb.load();

    sampleCounter += n;
    if (startPending)
    {
        sampleCounter = samplesPerBeat + 1;
        startPending = false;
        fractionalAccumulator = 0.0f;
    }
    // An overdue beat (after the tempo rose) falls on the block's first sample.
    sampleCounter = juce::jmin (sampleCounter, samplesPerBeat + n);

    const auto clickDeferredToNextBlock = placeClick (n);

    if (! clickDeferredToNextBlock && sampleCounter > samplesPerBeat)
        startClick (destination, n);
    else
        continueClicks (destination, n);

    applyGainRamp (destination, n);
}

void MetronomeEngine::updateTiming()
{
    const auto requestedTempo = tempo.load();

    if (requestedTempo == appliedTempo && ! timingUpdateNeeded)
        return;

    timingUpdateNeeded = false;
    appliedTempo = requestedTempo;
    fractionalAccumulator = 0.0f;

    const auto period = 60.0 / appliedTempo * sampleRate;
    samplesPerBeat = (int) period;
    fractionPerBeat = (float) (period - samplesPerBeat);
}

bool MetronomeEngine::placeClick (int n)
{
    if (clickDeferred || sampleCounter <= samplesPerBeat)
        return false;

    clickOffset = samplesPerBeat - sampleCounter + n;
    fractionalAccumulator += fractionPerBeat;

    // The fractions of a sample per beat carry, so that the average spacing is exact.
    if (fractionalAccumulator > 1.0f)
    {
        fractionalAccumulator -= 1.0f;
        ++clickOffset;
    }

    if (clickOffset < n)
        return false;

    clickOffset -= n;
    clickDeferred = true;
    return true;
}

void MetronomeEngine::startClick (juce::AudioBuffer<float>& destination, int n)
{
    clickDeferred = false;

    const auto isAccent = accents[(size_t) beatIndex];
    lastBeat = beatIndex;
    beatIndex = (beatIndex + 1) % barLength;

    auto& click = isAccent ? accentClickResampled : normalClickResampled;
    auto& position = isAccent ? accentClickPosition : normalClickPosition;

    const auto length = juce::jmin (click.getNumSamples(), n - clickOffset);
    addClick (destination, clickOffset, click, 0, length);
    position = length;

    beatFlag = ! isAccent;
    accentFlag = isAccent;
    sampleCounter = n - clickOffset;
}

void MetronomeEngine::continueClicks (juce::AudioBuffer<float>& destination, int n)
{
    auto continueClick = [&] (const juce::AudioBuffer<float>& click, int& position)
    {
        if (position == 0)
            return;

        const auto length = juce::jmin (n, click.getNumSamples() - position);
        addClick (destination, 0, click, position, length);
        position += length;
    };

    continueClick (normalClickResampled, normalClickPosition);
    continueClick (accentClickResampled, accentClickPosition);

    if (normalClickPosition == 0 && accentClickPosition == 0)
    {
        beatFlag = false;
        accentFlag = false;
    }
}

void MetronomeEngine::addClick (juce::AudioBuffer<float>& destination, int destinationStart,
                                const juce::AudioBuffer<float>& click, int clickStart, int numSamples)
{
    if (numSamples <= 0 || click.getNumChannels() == 0)
        return;

    for (int channel = 0; channel < destination.getNumChannels(); ++channel)
        destination.addFrom (channel, destinationStart, click, juce::jmin (channel, click.getNumChannels() - 1),
                             clickStart, numSamples);
}

float MetronomeEngine::gainFromDb (float gainDb)
{
    return gainDb <= silentGainDb ? 0.0f : std::pow (10.0f, gainDb / 20.0f);
}

void MetronomeEngine::applyGainRamp (juce::AudioBuffer<float>& destination, int n)
{
    destination.applyGainRamp (0, n, gainFromDb (previousGainDb), gainFromDb (currentGainDb));
    previousGainDb = currentGainDb;
}

void MetronomeEngine::updateTapTempo (int n)
{
    if (newTap.exchange (false))
    {
        for (auto i = (size_t) tapHistorySize - 1; i > 0; --i)
            tapIntervals[i] = tapIntervals[i - 1];

        tapIntervals[0] = samplesSinceLastTap;
        countingSinceLastTap = true;
        samplesSinceLastTap = 0;

        if (tapCount >= minimumTaps)
        {
            // The first tap of a sequence records no real interval, so the
            // average grows from one interval up to the whole history.
            double sum = 0.0;
            for (int i = 0; i < intervalsInUse; ++i)
                sum += tapIntervals[(size_t) i];

            const auto quotient = sampleRate * 60.0 / (sum / intervalsInUse);
            const auto bpm = std::isfinite (quotient) && quotient < (double) std::numeric_limits<int>::max()
                                 ? (int) quotient
                                 : minimumTapTempo;

            tempo = juce::jlimit (minimumTapTempo, maximumTapTempo, bpm);
            tempoChanged = true;
            timingUpdateNeeded = true;
            intervalsInUse = juce::jmin (intervalsInUse + 1, tapHistorySize);
        }
    }

    if (countingSinceLastTap.load())
        samplesSinceLastTap = juce::jmin (samplesSinceLastTap + n, (int) (2.0 * sampleRate));
}
