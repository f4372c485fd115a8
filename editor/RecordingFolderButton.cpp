#include "RecordingFolderButton.h"

#include "EmbeddedImages.h"

RecordingFolderButton::RecordingFolderButton (const juce::String& name)
    : FloatPrecisionTextButton (name),
      pressedIcon (makeIcon (colours->get (9))),
      hoveredIcon (makeIcon (colours->get (10))),
      normalIcon (makeIcon (colours->get (12)))
{
}

std::unique_ptr<juce::Drawable> RecordingFolderButton::makeIcon (juce::Colour colour)
{
    const auto resourceName = (juce::String ("folder") + "_svg").removeCharacters ("-");
    const auto [data, size] = findEmbeddedResource (resourceName.toRawUTF8());
    if (data == nullptr || size <= 0)
        return {};

    auto icon = juce::Drawable::createFromImageData (data, (size_t) size);
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}

void RecordingFolderButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& icon = down ? pressedIcon : highlighted ? hoveredIcon : normalIcon;
    if (icon != nullptr)
        icon->drawWithin (g, getLocalFloatBounds(), juce::RectanglePlacement::centred, 1.0f);
}

void RecordingFolderButton::mouseEnter (const juce::MouseEvent& e)
{
    FloatPrecisionTextButton::mouseEnter (e);
    startTooltipTimer();
}

void RecordingFolderButton::mouseExit (const juce::MouseEvent& e)
{
    FloatPrecisionTextButton::mouseExit (e);
    stopTooltip();
}

void RecordingFolderButton::mouseDown (const juce::MouseEvent& e)
{
    FloatPrecisionTextButton::mouseDown (e);
    stopTooltip();
}
