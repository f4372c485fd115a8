#pragma once

#include <functional>
#include <juce_events/juce_events.h>

class MetronomeEngine;

/** Connects the editor's metronome controls to the processor's metronome
    engine. It polls the engine every 60 ms for beats, accents and tempo
    changes, and ends a tap sequence 120 polls (7.2 s) after the last tap.
    Without an engine (the plug-in) every call does nothing and the getters
    give the engine's defaults. */
class MetronomeManager : private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 60;
    static constexpr int tapTimeoutPolls = 120;

    MetronomeManager();
    ~MetronomeManager() override;

    void setMetronomeEngine (MetronomeEngine* engine);
    bool hasEngine() const noexcept { return engine != nullptr; }

    int getBpm() const;
    float getGain() const;
    bool isPlaying() const;

    void setBpm (int bpm);
    void setGain (float gainDb);
    void start();
    void stop();
    void tap();

    /** One poll: the work of the 60 ms timer. */
    void timerCallback() override;

    std::function<void (int)> onBeat = [] (int) {};
    std::function<void (int)> onAccent = [] (int) {};
    std::function<void (int)> onTempoChanged = [] (int) {};

private:
    MetronomeEngine* engine = nullptr;
    int tapPollCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeManager)
};
