#pragma once

#include "FloatPrecisionComponent.h"
#include "SharedImageAsset.h"

/** An LED drawn from an image while lit. The owner sets lit and repaints. */
class SharedPngOnlyOnLed : public FloatPrecisionComponent,
                           public SharedImageAsset
{
public:
    explicit SharedPngOnlyOnLed (const juce::String& name) : FloatPrecisionComponent (name) {}

    void setSharedImage (juce::Image*) override;
    void paint (juce::Graphics&) override;

    bool lit = false;

protected:
    juce::Image* image = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPngOnlyOnLed)
};
