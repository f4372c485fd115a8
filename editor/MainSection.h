#pragma once

#include <array>

#include "CabSubsection.h"
#include "EditorSection.h"
#include "KestrovanSubsection.h"
#include "PowerampSubsection.h"

/** The amplifier on screen: the stomp, power-amp and cabinet panels laid out
    over the whole editor. Relays scale, MIDI menus, learn requests and image
    loading to the panels. */
class MainSection : public EditorSection
{
public:
    explicit MainSection (juce::AudioProcessorValueTreeState& tree);

    void updateIndicators() override;
    void connectComponents() override;
    void placeComponents() override;
    /** Every panel gets the main section's own scale (0.03 x the editor height). */
    void scaleChanged (float) override;
    /** The panels' images, panel after panel: stomp, power amp, cabinet. */
    void loadImages (bool wait) override;

    void placeMidiMenus (float scale) override;
    void setMidiMenusVisible (bool shown) override;
    void setMidiLearnLambdasForSubsections() override;

    KestrovanSubsection kestrovanSubsection;
    PowerampSubsection powerampSubsection;
    CabSubsection cabSubsection;
    std::array<EditorSection*, 3> subsections { &kestrovanSubsection, &powerampSubsection, &cabSubsection };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainSection)
};
