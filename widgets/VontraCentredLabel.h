#pragma once

#include "VontraLabel.h"

/** A centred static label. */
class VontraCentredLabel : public VontraLabel
{
public:
    VontraCentredLabel (const juce::String& name, const juce::String& text);
    /** Named after its text: "Save preset" gives "save preset_label". */
    explicit VontraCentredLabel (const juce::String& text);

    /** Centres the label on a point and sizes its font to its height. */
    void placeCentred (float centreXInParent, float centreYInParent, float width, float height, const juce::Font& labelFont);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraCentredLabel)
};
