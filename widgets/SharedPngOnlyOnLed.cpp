/*
 * Draws the shared image centred, only while lit; setting a new image records its size and
 * repaints from any thread.
 */
#include "SharedPngOnlyOnLed.h"

#include "RepaintOnMessageThread.h"

void SharedPngOnlyOnLed::setSharedImage (juce::Image* newImage)
{
    image = newImage;
    // A null image keeps the previous width and height.
    if (image != nullptr)
    {
        width = image->getWidth();
        height = image->getHeight();
    }
    repaintOnMessageThread (*this);
}

void SharedPngOnlyOnLed::paint (juce::Graphics& g)
{
    if (image != nullptr && lit)
        g.drawImage (*image, getLocalFloatBounds(), juce::RectanglePlacement::centred);
}
