/*
 * Declares an image toggle whose two images the owner sets. momentary and the empty paintDisabled
 * hook change how paintButton picks and finishes the picture.
 */
#pragma once

#include "FloatPrecisionToggleButton.h"
#include "ImageAsset.h"

/** A switch that owns an "on" and an "off" image. */
class VontraPngToggleButton : public FloatPrecisionToggleButton,
                              public ImageAsset
{
public:
    explicit VontraPngToggleButton (const juce::String& name) : FloatPrecisionToggleButton (name) { setName (name); }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    virtual void paintDisabled (juce::Graphics&) {}

    bool momentary = false;
    juce::Image onImage, offImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraPngToggleButton)
};
