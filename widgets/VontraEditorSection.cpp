/*
 * Runs a section's set-up and layout by calling virtual hooks in a fixed order. setScale stores
 * the scale before passing a derived value on to scaleChanged().
 */
#include "VontraEditorSection.h"

#include "VontraMidiMenu.h"

VontraEditorSection::VontraEditorSection (juce::AudioProcessorValueTreeState& tree)
    : ComponentParameterConnections (tree), parameters (tree)
{
}

void VontraEditorSection::initialiseSection()
{
    initialiseHookA();
    initialiseHookB();
    connectComponents();
    initialiseHookC();
    setupMidiMenus();
    // The menus are added hidden once setupMidiMenus has filled midiMenus, and before the learn
    // and right-click lambdas are wired to them.
    for (auto* menu : midiMenus)
        addChildComponent (menu);
    setMidiLearnLambdasForSubsections();
    setMidiRightClickLambdas();
    initialiseHookD();
    setLambdas();
    initialiseHookE();
}

void VontraEditorSection::resized()
{
    resizedHookA();
    resizedHookB();
    placeComponents();
}

void VontraEditorSection::setScale (float newScale)
{
    scale = newScale;
    // Subclasses receive 3.7 times the scale: a scale of 2 reaches scaleChanged as 7.4, while
    // getScale() still returns 2.
    scaleChanged (3.7f * newScale);
}
