#pragma once

#include <memory>
#include "FloatPrecisionToggleButton.h"
#include "VontraColors.h"

/** The cabinet's on/off button: a power symbol stroked in a grey that shows
    the state (bright on, dark off) and the mouse (lighter when hovered or pressed). */
class CabStandbyButton : public FloatPrecisionToggleButton
{
public:
    explicit CabStandbyButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void resized() override;

    /** The grey level for a state: 210 pressed; hovered 190 on, 125 off; else 160 on, 60 off. */
    static juce::uint8 greyFor (bool on, bool highlighted, bool down);

    const juce::Path& getSymbol() const noexcept { return symbol; }
    const juce::PathStrokeType& getStroke() const noexcept { return stroke; }

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    juce::Path symbol;
    juce::PathStrokeType stroke { 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabStandbyButton)
};
