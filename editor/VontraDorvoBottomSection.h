#pragma once

#include <array>
#include <memory>
#include "VontraCentredLabel.h"
#include "VontraColors.h"
#include "VontraDorvoEditableGainRotarySlider.h"
#include "VontraDorvoEditableGateRotarySlider.h"
#include "VontraDorvoEditableTransposeRotarySlider.h"
#include "VontraEditorSection.h"
#include "VontraFonts.h"
#include "VontraMidiMenu.h"

/** The strip along the bottom of the editor: input gain, gate threshold and
    transposition on the left, output gain on the right, each with its caption
    and MIDI menu, and the studio-environment caption of the standalone program.
    It places its MIDI menus itself, so they stay out of its menu list. */
class VontraDorvoBottomSection : public VontraEditorSection
{
public:
    explicit VontraDorvoBottomSection (juce::AudioProcessorValueTreeState& tree);

    void connectComponents() override;
    void placeComponents() override;
    void setupMidiMenus() override;
    void setMidiRightClickLambdas() override;
    void setMidiMenusVisible (bool shown) override;

    VontraCentredLabel inputCaption { "input button label", "INPUT" };
    VontraCentredLabel outputCaption { "output button label", "OUTPUT" };
    VontraCentredLabel gateCaption { "gate button label", "GATE" };
    VontraCentredLabel transposeCaption { "transpose button label", "TRANSPOSE" };
    VontraCentredLabel studioCaption { "studio env button label", "STUDIO" };

    VontraDorvoEditableGainRotarySlider inputKnob { "input gain", 1 };
    VontraDorvoEditableGateRotarySlider gateKnob { "gate threshold", 1 };
    VontraDorvoEditableTransposeRotarySlider transposeKnob { "transpose input", 1 };
    VontraDorvoEditableGainRotarySlider outputKnob { "output gain", 1 };

    VontraMidiMenu inputGainMidiMenu { "inputGainMidiMenu" };
    VontraMidiMenu gateMidiMenu { "gateMidiMenu" };
    VontraMidiMenu transposeMidiMenu { "transposeMidiMenu" };
    VontraMidiMenu outputGainMidiMenu { "outputGainMidiMenu" };

private:
    struct KnobWithMenu
    {
        FloatPrecisionSlider& knob;
        VontraMidiMenu& menu;
    };
    std::array<KnobWithMenu, 4> knobsWithMenus() noexcept;

    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    SliderHolder inputAttachment, gateAttachment, transposeAttachment, outputAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoBottomSection)
};
