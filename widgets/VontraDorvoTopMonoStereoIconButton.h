#pragma once

#include <memory>
#include "FloatPrecisionToggleButton.h"
#include "TooltipConnection.h"
#include "VontraColors.h"

/** The mono/stereo toggle: one ring for mono (on), two overlapping rings for stereo.
    Shows its tooltip after the mouse rests on it for a second. */
class VontraDorvoTopMonoStereoIconButton : public FloatPrecisionToggleButton,
             public TooltipConnection
{
public:
    explicit VontraDorvoTopMonoStereoIconButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoTopMonoStereoIconButton)
};
