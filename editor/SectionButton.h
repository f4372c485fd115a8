#pragma once

#include <memory>
#include "Colors.h"
#include "FloatPrecisionToggleButton.h"
#include "VontraColors.h"

/** A square icon button of the sections bar: a dark body with its lower right
    corner cut, outlined and with its icon in bright grey when on, dark grey when off. */
class SectionButton : public FloatPrecisionToggleButton
{
public:
    SectionButton (const juce::String& buttonName, const juce::String& iconName);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void resized() override;

    /** Grey of the outline and icon: 200 on, 55 off. */
    static juce::uint8 outlineGreyFor (bool on);
    /** Alpha of the highlight over the body, 0 for none. */
    static float highlightAlphaFor (bool on, bool highlighted, bool down);

    void setStrokeThickness (float thickness) { strokeThickness = thickness; }
    float getStrokeThickness() const noexcept { return strokeThickness; }
    const juce::Path& getBodyPath() const noexcept { return bodyPath; }
    const juce::Image& getIcon() const noexcept { return icon; }

private:
    static juce::Path cutCornerRectangle (juce::Rectangle<float> area, float inset);

    std::shared_ptr<Colors> colors = Colors::getSharedInstance();
    std::shared_ptr<VontraColors> vontraColors = VontraColors::getSharedInstance();
    float strokeThickness = 1.0f;
    juce::Image icon;
    juce::Path bodyPath;
    juce::Path highlightPath;
    juce::String iconName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionButton)
};
