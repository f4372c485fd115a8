#pragma once

#include <memory>
#include "FloatPrecisionListBox.h"
#include "VontraColors.h"

/** The list look of the device selector: a dark field with its top-left and
    bottom-right corners cut off, rows drawn over it without a background. */
class VontraListBox : public FloatPrecisionListBox
{
public:
    VontraListBox() = default;

    void paint (juce::Graphics&) override;

    /** Size of the cut corners, in pixels. */
    float cornerSize = 1.0f;

protected:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

private:
    bool contentUpdated = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraListBox)
};
