#pragma once

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include "VontraCentredLabel.h"
#include "VontraPopupWindow.h"

/** The tuner pop-up: the note played and its deviation. Minimal form: shows
    the note name as text and counts silent ticks; no dial, mute or fine tune. */
class TunerWindow : public VontraPopupWindow
{
public:
    explicit TunerWindow (juce::AudioProcessorValueTreeState& tree);

    /** One detector result in Hz; a value <= 0 counts as a miss. */
    void showPitch (float frequency);
    /** One timer tick during which the input was silent. */
    void countMiss();

    void layoutContent() override;
    void paintContent (juce::Graphics&) override;

    std::function<void (bool)> onMuteChanged = [] (bool) {};

    const juce::String& getNoteName() const noexcept { return noteName; }
    bool isSilent() const noexcept { return silent; }

    static constexpr int missesUntilSilent = 15;

private:
    juce::AudioProcessorValueTreeState& parameters;
    VontraCentredLabel titleLabel { "TUNER", "T U N E R" };
    juce::String noteName { "-" };
    float referenceFrequency = 440.0f;
    bool silent = true;
    int missCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerWindow)
};
