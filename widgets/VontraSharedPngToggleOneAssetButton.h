#pragma once

#include "FloatPrecisionToggleButton.h"
#include "SharedImageAsset.h"

/** A switch drawn from one image holding both states stacked vertically: off
    in the upper half, on in the lower half. */
class VontraSharedPngToggleOneAssetButton : public FloatPrecisionToggleButton,
                                            public SharedImageAsset
{
public:
    VontraSharedPngToggleOneAssetButton (const juce::String& name, bool isMomentary);

    void setSharedImage (juce::Image*) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void enablementChanged() override;

    /** The half that is drawn now (upper: off, lower: on). */
    const juce::Image& getCurrentHalf() const noexcept { return currentHalf; }
    /** True when the lower half is drawn. */
    bool isShowingLowerHalf() const noexcept { return currentHalfTop > 0; }

    bool inverted = false;

protected:
    void recomputeCurrentHalf();

    bool shownState = false;
    const bool momentary;
    bool shownMouseDownState = false;
    juce::Image* image = nullptr;
    juce::Image currentHalf;
    int currentHalfTop = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraSharedPngToggleOneAssetButton)
};
