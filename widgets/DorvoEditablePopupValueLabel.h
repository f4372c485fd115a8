#pragma once

#include "EditablePopupValueLabel.h"

/** The editable value pop-up: a shadowed box with the value cut (not rounded)
    to a fixed number of decimals. */
class DorvoEditablePopupValueLabel : public EditablePopupValueLabel
{
public:
    DorvoEditablePopupValueLabel();

    void setValue (float value) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The value with "." as decimal point, cut after the given number of decimals. */
    static juce::String formatTruncated (float value, int decimals);

    int decimals = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvoEditablePopupValueLabel)
};
