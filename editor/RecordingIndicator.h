#pragma once

#include "FloatPrecisionComponent.h"

/** The red dot that blinks while a take runs. */
class RecordingIndicator : public FloatPrecisionComponent,
                           public juce::Timer
{
public:
    static constexpr int blinkIntervalMs = 800;

    explicit RecordingIndicator (const juce::String& name = "recording indicator") : FloatPrecisionComponent (name) {}
    ~RecordingIndicator() override { stopTimer(); }

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    bool lit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingIndicator)
};
