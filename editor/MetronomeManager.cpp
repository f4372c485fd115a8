/*
 * Forwards the editor's metronome calls to an engine when one is set, and returns fixed defaults
 * when none is. A timer started at construction polls the engine and reports through onBeat,
 * onAccent and onTempoChanged.
 */
#include "MetronomeManager.h"

#include "MetronomeEngine.h"

MetronomeManager::MetronomeManager()
{
    startTimer (pollIntervalMs);
}

MetronomeManager::~MetronomeManager()
{
    // Polling stops before the members go, so no callback runs on a manager being destroyed.
    stopTimer();
}

void MetronomeManager::setMetronomeEngine (MetronomeEngine* newEngine)
{
    engine = newEngine;
}

int MetronomeManager::getBpm() const
{
    return engine != nullptr ? engine->getTempo() : 120;
}

float MetronomeManager::getGain() const
{
    return engine != nullptr ? engine->getGain() : 0.0f;
}

bool MetronomeManager::isPlaying() const
{
    return engine != nullptr && engine->isRunning();
}

void MetronomeManager::setBpm (int bpm)
{
    if (engine != nullptr)
        engine->setTempo (bpm);
}

void MetronomeManager::setGain (float gainDb)
{
    if (engine != nullptr)
        engine->setGain (gainDb);
}

void MetronomeManager::start()
{
    if (engine != nullptr)
        engine->start();
}

void MetronomeManager::stop()
{
    if (engine != nullptr)
        engine->stop();
}

void MetronomeManager::tap()
{
    if (engine == nullptr)
        return;

    // Each tap restarts the count, so the sequence ends 120 polls after the latest tap, not the
    // first.
    tapPollCount = 0;
    engine->tap();
}

void MetronomeManager::timerCallback()
{
    if (engine == nullptr)
        return;

    if (engine->isRunning())
    {
        // Beat and accent flags are read only while the engine runs.
        if (engine->consumeBeatFlag())
            onBeat (engine->getCurrentBeat());

        if (engine->consumeAccentFlag())
            onAccent (engine->getCurrentBeat());
    }

    // The count advances only while the engine reports tapping; reaching 120 resets the tap tempo
    // and the count.
    if (engine->isTapping() && ++tapPollCount >= tapTimeoutPolls)
    {
        engine->resetTapTempo();
        tapPollCount = 0;
    }

    // Any nonzero change reports the engine's current tempo, not the size of the change.
    if (engine->consumeTempoChange() != 0.0f)
        onTempoChanged (engine->getTempo());
}
