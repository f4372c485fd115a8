#pragma once

#include <functional>
#include <juce_events/juce_events.h>

class MetronomeEngine;

/** Connects the metronome controls with the processor's metronome engine and
    polls it every 60 ms. Without an engine (the plug-in) it does nothing.
    Minimal form: forwards to the engine; the poll reports beats and tempo. */
class MetronomeManager : public juce::Timer
{
public:
    static constexpr int pollIntervalMs = 60;
    static constexpr int tapResetPolls = 120;

    MetronomeManager();
    ~MetronomeManager() override;

    void setMetronomeEngine (MetronomeEngine* engine);
    int getBpm() const;
    float getGain() const;
    bool isPlaying() const;
    void setBpm (int bpm);
    void setGain (float gainDb);
    void start();
    void stop();
    void tap();
    bool hasEngine() const noexcept { return engine != nullptr; }

    void timerCallback() override;

    std::function<void (int)> onBeat = [] (int) {};
    std::function<void (int)> onAccent = [] (int) {};
    std::function<void (int)> onTempoChanged = [] (int) {};

private:
    MetronomeEngine* engine = nullptr;
    int tapPollCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeManager)
};
