#pragma once

#include "FloatPrecisionToggleButton.h"
#include "SharedImageAsset.h"

/** A switch that draws its image in one state only (the other state shows what
    lies underneath). */
class VontraSharedPngOnlyOnToggleButton : public FloatPrecisionToggleButton,
                                          public SharedImageAsset
{
public:
    explicit VontraSharedPngOnlyOnToggleButton (const juce::String& name) : FloatPrecisionToggleButton (name) { setName (name); }

    void setSharedImage (juce::Image*) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    virtual void paintDisabled (juce::Graphics&) {}

    /** Whether the image shows now. */
    bool isImageShown() const;

    bool momentary = false;
    bool inverted = false;

protected:
    juce::Image* image = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraSharedPngOnlyOnToggleButton)
};
