#pragma once

#include <juce_graphics/juce_graphics.h>
#include "ImageAsset.h"

/** A widget drawn from images that its owner decodes and keeps alive. */
class SharedImageAsset : public ImageAsset
{
public:
    /** The image must outlive the widget's use of it. */
    virtual void setSharedImage (juce::Image*) {}

    /** For widgets drawn from three layers. */
    virtual void setSharedImages (juce::Image*, juce::Image*, juce::Image*) {}
};
