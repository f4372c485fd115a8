#pragma once

#include <array>
#include <functional>
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterSliderAttachment.h"
#include "VontraCentredLabel.h"
#include "VontraFineTuneSlider.h"
#include "VontraPopupWindow.h"
#include "VontraTunerToggleButton.h"

/** The tuner pop-up: the note being played, a needle and a coloured hexagon for
    its distance from the nearest semitone, a mute toggle and the reference
    pitch ("tunerPitch"). The editor's timer feeds it detector results. */
class TunerWindow : public VontraPopupWindow
{
public:
    explicit TunerWindow (juce::AudioProcessorValueTreeState& parameterTree);
    ~TunerWindow() override;

    /** One detector result in Hz; zero or less means no pitch. */
    void showPitch (float frequency);

    /** One timer tick during which the input was silent. */
    void countMiss();

    void layoutContent() override;
    void paintContent (juce::Graphics&) override;

    /** Called with the mute button's new state when the user clicks it. */
    std::function<void (bool)> onMuteChanged = [] (bool) {};

    VontraTunerToggleButton muteButton { "M U T E" };
    VontraFineTuneSlider fineTuneSlider;

    static constexpr int missesUntilSilent = 15;
    static constexpr float chevronDeviation = 0.05f;

    const juce::String& getNoteName() const noexcept { return noteName; }
    int getCentsPosition() const noexcept { return centsPosition; }
    float getDeviation() const noexcept { return deviation; }
    float getReferenceFrequency() const noexcept { return referenceFrequency; }
    bool isSilent() const noexcept { return silent; }

    /** The hexagon's colour as painted now. */
    juce::Colour getIndicatorColour() const;
    /** Which chevron is painted now, if any. */
    bool showsSharpChevron() const;
    bool showsFlatChevron() const;
    /** The needle's rectangle in the window's coordinates, empty while silent. */
    juce::Rectangle<float> getNeedleBounds() const;
    const juce::Path& getIndicatorPath() const noexcept { return indicatorPath; }
    const juce::Path& getSharpChevronPath() const noexcept { return sharpChevronPath; }
    const juce::Path& getFlatChevronPath() const noexcept { return flatChevronPath; }

    VontraCentredLabel titleLabel { "TUNER", "T U N E R" };
    VontraCentredLabel leftLabel { "-50\nCENTS" };
    VontraCentredLabel rightLabel { "+50\nCENTS" };

private:
    static juce::Path makeHexagon (juce::Point<float> centre, float radius);
    /** A thick chevron with its tip at tip and arms at the two angles (radians,
        y downwards); the thickness is added horizontally (negative: to the left). */
    static void makeChevron (juce::Path& path, juce::Point<float> tip, float armLength, float angle1,
                             float angle2, float thickness);

    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<ParameterSliderAttachment> fineTuneAttachment;

    juce::Path dialPath, markPath, indicatorPath, sharpChevronPath, flatChevronPath;
    juce::PathStrokeType dialStroke { 1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    juce::ColourGradient dialGradient;

    juce::String noteName { "-" };
    int centsPosition = 0;
    float needleY = 0.0f;
    float strokeThickness = 1.0f;
    float deviation = 0.0f;
    float referenceFrequency = 440.0f;
    bool silent = true;
    int missCount = 0;

    const std::array<juce::String, 12> tunerNoteNames { "E", "F", "F#", "G", "G#", "A", "A#", "B", "C", "C#", "D", "D#" };
    std::array<juce::Colour, 6> tunerLevelColours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerWindow)
};
