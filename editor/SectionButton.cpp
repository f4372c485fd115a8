#include "SectionButton.h"

#include "EmbeddedImages.h"

SectionButton::SectionButton (const juce::String& buttonName, const juce::String& iconImageName)
    : FloatPrecisionToggleButton (buttonName),
      icon (getCachedImage (iconImageName.toStdString())),
      iconName (iconImageName)
{
    setName (buttonName);
}

juce::Path SectionButton::cutCornerRectangle (juce::Rectangle<float> area, float inset)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cut = 0.12f * (h - 2.0f * inset);
    juce::Path path;
    path.startNewSubPath (x + inset, y + inset);
    path.lineTo (x + w - inset, y + inset);
    path.lineTo (x + w - inset, y + h - inset - cut);
    path.lineTo (x + w - inset - cut, y + h - inset);
    path.lineTo (x + inset, y + h - inset);
    path.lineTo (x + inset, y + inset + cut);
    path.closeSubPath();
    return path;
}

void SectionButton::resized()
{
    bodyPath = cutCornerRectangle (getLocalFloatBounds(), 3.0f * strokeThickness);
    highlightPath = cutCornerRectangle (getLocalFloatBounds(), 2.5f * strokeThickness);
}

juce::uint8 SectionButton::outlineGreyFor (bool on)
{
    return on ? 200 : 55;
}

float SectionButton::highlightAlphaFor (bool on, bool highlighted, bool down)
{
    if (down)
        return on ? 0.15f : 0.05f;
    if (highlighted)
        return on ? 0.11f : 0.035f;
    return 0.0f;
}

void SectionButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    g.setColour ((*vontraColors)[110]);
    g.fillPath (bodyPath);

    if (const auto alpha = highlightAlphaFor (on, highlighted, down); alpha > 0.0f)
    {
        g.setColour ((*vontraColors)[134].withAlpha (alpha));
        g.fillPath (highlightPath);
    }

    const auto level = outlineGreyFor (on);
    g.setColour (juce::Colour::fromRGB (level, level, level));
    g.strokePath (bodyPath, juce::PathStrokeType (strokeThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto area = getLocalFloatBounds();
    const auto inset = 0.15f * area.getHeight();
    g.drawImage (icon, area.reduced (inset), juce::RectanglePlacement::centred, true);
}
