#pragma once

#include <memory>
#include "ArtworkLayerCache.h"
#include "VontraColors.h"
#include "VontraDorvoLevelMeter.h"
#include "VontraDorvoLevelMeterIndicator.h"
#include "VontraEditorSection.h"
#include "VontraFonts.h"
#include "VontraLabel.h"

/** The strip across the top of the editor: input and output level meters
    with their captions, and the maker's logo between them. Clicks on empty
    parts of the strip reach what lies below it. */
class VontraDorvoTopSection : public VontraEditorSection
{
public:
    explicit VontraDorvoTopSection (juce::AudioProcessorValueTreeState& tree);

    void connectComponents() override;
    void placeComponents() override;
    void paint (juce::Graphics&) override;

    VontraDorvoLevelMeterIndicator inputIndicator, outputIndicator;
    VontraDorvoLevelMeter inputMeter { true };
    VontraDorvoLevelMeter outputMeter { false };
    VontraLabel inputLabel { "input level label", "I N P U T", juce::Justification::centredLeft };
    VontraLabel outputLabel { "output level label", "O U T P U T", juce::Justification::centredRight };

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    juce::Image logo;
    ArtworkLayerCache logoLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoTopSection)
};
