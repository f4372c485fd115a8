#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "MidiMapManager.h"

class VontraMidiMenu;

/** The part of an editor section that lists its MIDI menus, places them next
    to their controls and shows or hides them all at once. */
class SectionMidiPopupsManager
{
public:
    /** Menu height in pixels; places every listed menu that has an anchor. */
    void setMidiMenuScale (float scale);

    /** Wires a menu that the section places and shows itself (it is not listed). */
    void setupAndAddMidiMenu (VontraMidiMenu& menu, const juce::String& target);

    virtual void placeMidiMenus (float) {}
    /** Shows and pins, or hides and unpins, every listed menu. */
    virtual void setMidiMenusVisible (bool shown);
    virtual void setMidiRightClickLambdas() {}
    virtual void setupMidiMenus() {}
    virtual void setMidiLearnLambdasForSubsections() {}
    virtual void midiMenusVisibilityChanged (bool) {}

    const juce::Array<VontraMidiMenu*>& getMidiMenus() const noexcept { return midiMenus; }
    juce::Array<VontraMidiMenu*>& getMidiMenusForEditing() noexcept { return midiMenus; }

    /** Run with (target, menu) when a menu's learn button is clicked. */
    std::function<void (juce::String, VontraMidiMenu*)> onMidiLearnRequested = [] (juce::String, VontraMidiMenu*) {};

    /** Shows the target's key in the menu, wires its learn button and registers it with the map. */
    void connectMenuToTarget (VontraMidiMenu& menu, const juce::String& target);

protected:

    std::shared_ptr<MidiMapManager> midiMapManager = MidiMapManager::getSharedInstance();
    float midiMenuScale = 1.0f;
    juce::Array<VontraMidiMenu*> midiMenus;
};
