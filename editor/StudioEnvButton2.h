#pragma once

#include <memory>
#include "TooltipConnection.h"
#include "VontraColors.h"
#include "VontraPngToggleButton.h"

/** The studio-room switch of the standalone program: a headphones icon in a
    rounded frame, both drawn in the colour of the switch's state. */
class StudioEnvButton2 : public VontraPngToggleButton,
                         public TooltipConnection
{
public:
    StudioEnvButton2();

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The colour of the frame and icon for a state. */
    juce::Colour stateColour (bool down, bool over, bool on) const;

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioEnvButton2)
};
