/*
 * Picks one frame of a knob's artwork from the current value and draws it stretched over the knob.
 * Frames come from a FilmstripFrames set or from a frame-sized band clipped out of a vertical
 * filmstrip image. When both are set, the FilmstripFrames set wins. Both setters rerun
 * valueChanged, which reads width and height for the clip, so those must already hold the frame
 * size.
 */
#include "VontraSharedPngRotarySlider.h"

#include "RepaintOnMessageThread.h"

void VontraSharedPngRotarySlider::setSharedImage (juce::Image* image)
{
    filmstrip = image;
    valueChanged();
}

void VontraSharedPngRotarySlider::setFrames (std::shared_ptr<FilmstripFrames> newFrames)
{
    shownFrames = std::move (newFrames);
    valueChanged();
}

int VontraSharedPngRotarySlider::getFrameIndex() const
{
    const auto range = getMaximum() - getMinimum();
    // An empty or reversed range would divide by zero, so frame 0 is used.
    if (range <= 0.0)
        return 0;

    // For a range of 0 to 1 with 64 frames, the value 0.5 gives 0.5 / (1 / 64) = 32, and the value
    // 1.0 gives 64, which is clamped to 63.
    const auto index = (int) ((getValue() - getMinimum()) / (range / (double) numFrames));
    return juce::jlimit (0, numFrames - 1, index);
}

void VontraSharedPngRotarySlider::valueChanged()
{
    if (shownFrames != nullptr)
    {
        // Decoded on first use: a frame the knob never shows is never decoded.
        currentFrame = shownFrames->getFrame (getFrameIndex());
        repaintOnMessageThread (*this);
        return;
    }

    if (filmstrip == nullptr)
        return;

    // A clipped image shares the filmstrip's pixels: no copy per frame.
    currentFrame = filmstrip->getClippedImage ({ 0, height * getFrameIndex(), width, height });
    repaintOnMessageThread (*this);
}

void VontraSharedPngRotarySlider::paint (juce::Graphics& g)
{
    if (currentFrame.isValid())
        g.drawImage (currentFrame, getLocalFloatBounds(), juce::RectanglePlacement::stretchToFit);

    if (! isEnabled())
        paintDisabled (g);
}
