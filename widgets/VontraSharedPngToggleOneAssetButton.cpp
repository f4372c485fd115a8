#include "VontraSharedPngToggleOneAssetButton.h"

#include "RepaintOnMessageThread.h"

VontraSharedPngToggleOneAssetButton::VontraSharedPngToggleOneAssetButton (const juce::String& name, bool isMomentary)
    : FloatPrecisionToggleButton (name), momentary (isMomentary)
{
    setName (name);
    // Resampling the artwork costs far more than a copy: the switch keeps its
    // pixels and paints afresh only when it repaints itself (new state or size).
    setBufferedToImage (true);
}

void VontraSharedPngToggleOneAssetButton::setSharedImage (juce::Image* newImage)
{
    image = newImage;
    if (image != nullptr)
    {
        width = image->getWidth();
        height = image->getHeight() / 2;
    }
    recomputeCurrentHalf();
    repaintOnMessageThread (*this);
}

void VontraSharedPngToggleOneAssetButton::recomputeCurrentHalf()
{
    if (image == nullptr)
        return;

    const auto halfHeight = image->getHeight() / 2;
    const bool shown = momentary ? shownMouseDownState : shownState;
    // A disabled switch always shows its "off" look.
    const bool lower = isEnabled() ? (shown != inverted) : inverted;
    currentHalfTop = lower ? halfHeight : 0;
    currentHalf = image->getClippedImage ({ 0, currentHalfTop, image->getWidth(), halfHeight });
}

void VontraSharedPngToggleOneAssetButton::enablementChanged()
{
    // Without this a switch disabled while "on" kept drawing its "on" half
    // until the toggle state changed again.
    recomputeCurrentHalf();
    repaint();
}

void VontraSharedPngToggleOneAssetButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (image == nullptr)
        return;

    if (momentary && isDown() != shownMouseDownState)
    {
        shownMouseDownState = isDown();
        recomputeCurrentHalf();
    }
    else if (! momentary && getToggleState() != shownState)
    {
        shownState = getToggleState();
        recomputeCurrentHalf();
    }

    g.drawImage (currentHalf, getLocalFloatBounds(), juce::RectanglePlacement::centred);
}
