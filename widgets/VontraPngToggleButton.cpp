/*
 * Draws the on or off image, chosen by the mouse press in momentary mode and by the toggle state
 * otherwise, then lets a subclass overlay a disabled look.
 */
#include "VontraPngToggleButton.h"

void VontraPngToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = momentary ? isDown() : getToggleState();
    const auto& picture = on ? onImage : offImage;
    // An invalid image is skipped, yet the disabled overlay still runs.
    if (picture.isValid())
        g.drawImage (picture, getLocalFloatBounds(), juce::RectanglePlacement::centred);

    if (! isEnabled())
        paintDisabled (g);
}
