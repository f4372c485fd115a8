/*
 * Draws the shared image centred over the button only while its shown state holds; a momentary
 * button follows the mouse press and a toggle follows its toggle state.
 */
#include "VontraSharedPngOnlyOnToggleButton.h"

#include "RepaintOnMessageThread.h"

void VontraSharedPngOnlyOnToggleButton::setSharedImage (juce::Image* newImage)
{
    image = newImage;
    if (image != nullptr)
    {
        width = image->getWidth();
        height = image->getHeight();
    }
    repaintOnMessageThread (*this);
}

bool VontraSharedPngOnlyOnToggleButton::isImageShown() const
{
    const bool state = momentary ? isDown() : getToggleState();
    // A true inverted flips the result, so an inverted toggle shows its image while off and hides
    // it while on.
    return state != inverted;
}

void VontraSharedPngOnlyOnToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (image == nullptr)
        return;

    if (isImageShown())
        g.drawImage (*image, getLocalFloatBounds(), juce::RectanglePlacement::centred);

    // paintDisabled runs last, so it draws over the image.
    if (! isEnabled())
        paintDisabled (g);
}
