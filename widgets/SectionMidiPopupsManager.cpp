/*
 * Coordinates a section's listed MIDI menus. A scale change re-places them through the subclass
 * hook and then beside each menu's anchor. A visibility change is reported before it is applied.
 * Wiring ties a menu's label, learn button and map registration to one target.
 */
#include "SectionMidiPopupsManager.h"

#include "VontraMidiMenu.h"

void SectionMidiPopupsManager::setMidiMenuScale (float scale)
{
    // Stored before the hook runs, so midiMenuScale already holds the new value while
    // placeMidiMenus executes.
    midiMenuScale = scale;
    placeMidiMenus (scale);
    for (auto* menu : midiMenus)
        menu->placeNextToAnchor (scale);
}

void SectionMidiPopupsManager::setMidiMenusVisible (bool shown)
{
    midiMenusVisibilityChanged (shown);
    for (auto* menu : midiMenus)
    {
        menu->pinned = shown;
        menu->setVisible (shown);
    }
}

void SectionMidiPopupsManager::connectMenuToTarget (VontraMidiMenu& menu, const juce::String& target)
{
    menu.label.setTextThreadSafe (midiMapManager->getMidiKeyForTarget (target));
    // The handler is read when the click happens, so reassigning onMidiLearnRequested later still
    // takes effect.
    menu.onLearnClicked = [this, target, menuPointer = &menu]
    {
        if (auto callback = onMidiLearnRequested)
            callback (target, menuPointer);
    };
    midiMapManager->registerMidiMenu (target, &menu);
}

void SectionMidiPopupsManager::setupAndAddMidiMenu (VontraMidiMenu& menu, const juce::String& target)
{
    connectMenuToTarget (menu, target);
    // The menu is added as a child only when this object is also a Component.
    if (auto* section = dynamic_cast<juce::Component*> (this))
        section->addChildComponent (menu);
}
