#pragma once

#include "CabStandbyButtonControl.h"
#include "EditorSection.h"
#include "MixSliderControl.h"

/** The cabinet panel: an on/off button and the mix slider between the two
    cabinet responses, placed in proportion to the panel. Switched off, the
    cabinet is shaded and its mix slider disabled. */
class CabSubsection : public EditorSection
{
public:
    static constexpr int artworkHeight = 1514;
    static constexpr float shadeAlpha = 0.55f;

    explicit CabSubsection (juce::AudioProcessorValueTreeState& tree);

    void connectComponents() override;
    void placeComponents() override;
    void setLambdas() override;
    /** The mix slider is enabled exactly while the cabinet is on; the shading follows. */
    void updateIndicators() override;
    void loadImages (bool wait) override;
    void loadBackgroundImage() override;
    void paint (juce::Graphics&) override;

    bool isShaded() const { return ! onButton.button.getToggleState(); }

    CabStandbyButtonControl onButton;
    MixSliderControl mix;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabSubsection)
};
