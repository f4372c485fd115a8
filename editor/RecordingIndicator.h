#pragma once

#include "FloatPrecisionComponent.h"

/** The blinking dot of a running take. Minimal form: a red dot that blinks with its timer. */
class RecordingIndicator : public FloatPrecisionComponent,
                           public juce::Timer
{
public:
    RecordingIndicator() = default;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    bool lit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingIndicator)
};
