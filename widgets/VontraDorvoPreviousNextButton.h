/*
 * Declares the chevron button. The direction is fixed at construction, and the path, rebuilt in
 * resized(), is exposed read-only through getChevron().
 */
#pragma once

#include <memory>
#include "FloatPrecisionTextButton.h"
#include "VontraColors.h"

/** A chevron button: ">" for next, "<" for previous. */
class VontraDorvoPreviousNextButton : public FloatPrecisionTextButton
{
public:
    explicit VontraDorvoPreviousNextButton (bool isNext);

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    const juce::Path& getChevron() const noexcept { return chevron; }

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    const bool next;
    juce::Path chevron;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoPreviousNextButton)
};
