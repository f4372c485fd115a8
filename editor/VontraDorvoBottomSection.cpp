/*
 * Builds and places the editor's bottom strip of four parameter knobs with captions. It also gives
 * each knob its own MIDI menu. knobsWithMenus pairs every knob with its menu, so the right-click
 * wiring, the show and hide switch and the menu placement all loop over the same four pairs.
 * placeComponents lays out the knob columns as fractions of the section's bounds, then anchors
 * each menu to the corner of its knob's new bounds.
 */
#include "VontraDorvoBottomSection.h"

#include "PluginParameters.h"

VontraDorvoBottomSection::VontraDorvoBottomSection (juce::AudioProcessorValueTreeState& tree)
    : VontraEditorSection (tree)
{
    initialiseSection();
    // The section lets clicks pass through its own area and still delivers them to its children.
    setInterceptsMouseClicks (false, true);
}

std::array<VontraDorvoBottomSection::KnobWithMenu, 4> VontraDorvoBottomSection::knobsWithMenus() noexcept
{
    // The references point at members, so the array can be rebuilt on every call without copying
    // knobs or menus.
    return { { { inputKnob, inputGainMidiMenu },
               { gateKnob, gateMidiMenu },
               { transposeKnob, transposeMidiMenu },
               { outputKnob, outputGainMidiMenu } } };
}

void VontraDorvoBottomSection::connectComponents()
{
    for (auto* caption : { &inputCaption, &gateCaption, &transposeCaption, &outputCaption })
        addAndMakeVisible (*caption);
    // The studio caption is added hidden; placeComponents skips it until someone makes it visible.
    addChildComponent (studioCaption);

    addConnectedSlider (inputAttachment, inputKnob, ParameterIds::inputGain, true);
    addConnectedSlider (gateAttachment, gateKnob, ParameterIds::gateThreshold, true);
    addConnectedSlider (transposeAttachment, transposeKnob, ParameterIds::inputTranspose, true);
    addConnectedSlider (outputAttachment, outputKnob, ParameterIds::outputGain, true);

    for (auto* caption : { &inputCaption, &outputCaption, &gateCaption, &transposeCaption, &studioCaption })
        caption->setColour (juce::Label::textColourId, colours->get (151));
}

void VontraDorvoBottomSection::setupMidiMenus()
{
    setupAndAddMidiMenu (inputGainMidiMenu, ParameterIds::inputGain);
    setupAndAddMidiMenu (gateMidiMenu, ParameterIds::gateThreshold);
    setupAndAddMidiMenu (transposeMidiMenu, ParameterIds::inputTranspose);
    setupAndAddMidiMenu (outputGainMidiMenu, ParameterIds::outputGain);
}

void VontraDorvoBottomSection::setMidiRightClickLambdas()
{
    // Every knob, the transposition included, closes its unpinned menu a second
    // after the pointer leaves it, so no menu is left open by accident.
    for (auto [knob, menu] : knobsWithMenus())
    {
        // Captures the referenced menu member itself, not the array element, so the lambda stays
        // valid after the temporary array is gone.
        knob.midiCallbacks.onRightButtonUp = [&menu = menu] { menu.toggleUnlessPinned(); };
        knob.midiCallbacks.onExit = [&menu = menu] { menu.startHideTimer(); };
    }
}

void VontraDorvoBottomSection::setMidiMenusVisible (bool shown)
{
    for (auto [knob, menu] : knobsWithMenus())
    {
        juce::ignoreUnused (knob);
        // Showing the menus pins them, which makes toggleUnlessPinned leave them open; hiding them
        // unpins them.
        menu.pinned = shown;
        menu.setVisible (shown);
    }
}

void VontraDorvoBottomSection::placeComponents()
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    // The knobs are squares whose side is 34% of the section's height, with captions centred at
    // 84.7% of the height.
    const auto side = 0.34f * h;
    const auto knobTop = y + 0.395f * h;
    const auto captionHeight = 0.28f * side;
    const auto captionCentreY = y + 0.847f * h;

    struct Column
    {
        float centre;
        FloatPrecisionSlider* knob;
        VontraCentredLabel* caption;
        float captionWidth;
    };

    // Three columns sit on the left at 5%, 10% and 15% of the width and two on the right. The
    // studio column has no knob, and transpose gets a wider caption for its longer word.
    const Column columns[] = {
        { x + 0.05f * w, &inputKnob, &inputCaption, 1.5f * side },
        { x + 0.1f * w, &gateKnob, &gateCaption, 1.5f * side },
        { x + 0.15f * w, &transposeKnob, &transposeCaption, 2.25f * side },
        { x + 0.9f * w, nullptr, &studioCaption, 1.5f * side },
        { x + 0.95f * w, &outputKnob, &outputCaption, 1.5f * side },
    };

    for (const auto& column : columns)
    {
        if (column.knob != nullptr)
            column.knob->setFloatBounds (column.centre - 0.5f * side, knobTop, side, side);

        // A hidden studio caption is not placed.
        if (column.caption == &studioCaption && ! studioCaption.isVisible())
            continue;

        column.caption->placeCentred (column.centre, captionCentreY, column.captionWidth, captionHeight, fonts->get (25));
    }

    // Each menu is 2.3 times as wide as high and overlaps its knob's top-right corner. For
    // example, with midiMenuScale 20 a menu 46 x 20 starts 34.5 px left of the knob's right edge
    // and 15 px above its top.
    const auto n = midiMenuScale;
    const auto e = 2.3f * n;
    for (auto [knob, menu] : knobsWithMenus())
    {
        const auto bounds = knob.getFloatBounds();
        menu.setFloatBounds (bounds.getRight() - 0.75f * e, bounds.getY() - 0.75f * n, e, n);
    }
}
