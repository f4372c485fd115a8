#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterButtonAttachment.h"
#include "ParameterSliderAttachment.h"

class PopupValueLabel;
class VontraMidiMenu;

/** The part of an editor section that binds its controls to the parameter
    tree and wires their MIDI menus. The attachments live in holders owned by
    the caller's control bundles. */
class ComponentParameterConnections
{
public:
    using ButtonHolder = std::unique_ptr<ParameterButtonAttachment>;
    using SliderHolder = std::unique_ptr<ParameterSliderAttachment>;

    explicit ComponentParameterConnections (juce::AudioProcessorValueTreeState& tree) : valueTree (tree) {}
    virtual ~ComponentParameterConnections() = default;

protected:
    void addAndConnectButton (ButtonHolder& holder, juce::Button& button, const juce::String& parameterId, bool visible);
    void addConnectedSlider (SliderHolder& holder, juce::Slider& slider, const juce::String& parameterId, bool visible);
    void addAndConnectButtonWithMidi (ButtonHolder& holder, juce::Button& button, VontraMidiMenu& menu, juce::StringRef parameterId, bool visible);
    void addConnectedSliderWithPopupAndMidi (SliderHolder& holder, juce::Slider& slider, VontraMidiMenu& menu, juce::StringRef parameterId, PopupValueLabel& popup, bool visible);

    juce::AudioProcessorValueTreeState& valueTree;

private:
    /** Lists the menu, anchors it to the control, shows its key and registers it. */
    bool listAndConnectMenu (juce::Component& control, VontraMidiMenu& menu, const juce::String& parameterId);
};
