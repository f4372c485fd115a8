/*
 * Adds controls to the editor section this object is mixed into and binds them to parameters of
 * the value tree, putting each attachment in a holder the caller owns. Each method first checks by
 * dynamic_cast that the object is also a juce::Component (and, for the MIDI variants, a
 * SectionMidiPopupsManager), and does nothing if it is not. The MIDI variants build on the plain
 * ones. They attach the control first, then list the menu with the section's MIDI popups manager
 * and send the control's right-click and mouse-exit to the menu.
 */
#include "ComponentParameterConnections.h"

#include "FloatPrecisionToggleButton.h"
#include "MouseEventsManager.h"
#include "PopupLabelManager.h"
#include "SectionMidiPopupsManager.h"
#include "VontraMidiMenu.h"

void ComponentParameterConnections::addAndConnectButton (ButtonHolder& holder, juce::Button& button, const juce::String& parameterId, bool visible)
{
    // The cast reaches the concrete section. Without a Component base there is nothing to add the
    // child to.
    auto* section = dynamic_cast<juce::Component*> (this);
    if (section == nullptr)
        return;

    button.setVisible (visible);
    // addChildComponent keeps the visibility just set, so a control passed with visible false
    // stays hidden until shown.
    section->addChildComponent (button);
    // The old attachment goes only once the new one is in place.
    holder = std::make_unique<ParameterButtonAttachment> (valueTree, parameterId, button);
}

void ComponentParameterConnections::addConnectedSlider (SliderHolder& holder, juce::Slider& slider, const juce::String& parameterId, bool visible)
{
    auto* section = dynamic_cast<juce::Component*> (this);
    if (section == nullptr)
        return;

    slider.setVisible (visible);
    section->addChildComponent (slider);
    holder = std::make_unique<ParameterSliderAttachment> (valueTree, parameterId, slider);
}

bool ComponentParameterConnections::listAndConnectMenu (juce::Component& control, VontraMidiMenu& menu, const juce::String& parameterId)
{
    auto* midiPopups = dynamic_cast<SectionMidiPopupsManager*> (this);
    if (midiPopups == nullptr)
        return false;

    midiPopups->getMidiMenusForEditing().add (&menu);
    // A control that is not a FloatPrecision leaves the menu's anchor as it was.
    if (auto* anchor = dynamic_cast<FloatPrecision*> (&control))
        menu.anchor = anchor;
    midiPopups->connectMenuToTarget (menu, parameterId);
    return true;
}

void ComponentParameterConnections::addAndConnectButtonWithMidi (ButtonHolder& holder, juce::Button& button, VontraMidiMenu& menu, juce::StringRef parameterId, bool visible)
{
    // Checked before attaching, so a section without a MIDI popups manager gets neither the
    // attachment nor the menu.
    if (dynamic_cast<SectionMidiPopupsManager*> (this) == nullptr)
        return;

    const juce::String id (parameterId);
    addAndConnectButton (holder, button, id, visible);
    listAndConnectMenu (button, menu, id);

    if (auto* toggle = dynamic_cast<FloatPrecisionToggleButton*> (&button))
    {
        // The lambdas hold the menu by reference, so the menu must outlive the button's callbacks.
        toggle->onRightClick = [&menu] { menu.toggleUnlessPinned(); };
        toggle->onMouseExit = [&menu] { menu.startHideTimer(); };
    }
}

void ComponentParameterConnections::addConnectedSliderWithPopupAndMidi (SliderHolder& holder, juce::Slider& slider, VontraMidiMenu& menu, juce::StringRef parameterId, PopupValueLabel& popup, bool visible)
{
    auto* section = dynamic_cast<juce::Component*> (this);
    if (section == nullptr || dynamic_cast<SectionMidiPopupsManager*> (this) == nullptr)
        return;

    const juce::String id (parameterId);
    addConnectedSlider (holder, slider, id, visible);

    section->addChildComponent (popup);
    // The pop-up lets every click through to the controls under it.
    popup.setInterceptsMouseClicks (false, false);
    if (auto* popupManager = dynamic_cast<PopupLabelManager*> (&slider))
        popupManager->attachPopupValueLabel (popup);

    listAndConnectMenu (slider, menu, id);

    // A right-click toggles the menu and also hides the value pop-up. The captured menu and pop-up
    // must outlive the slider's callbacks.
    if (auto* events = dynamic_cast<MouseEventsManager*> (&slider))
    {
        events->midiCallbacks.onRightButtonUp = [&menu, &popup]
        {
            menu.toggleUnlessPinned();
            popup.setVisible (false);
        };
        events->midiCallbacks.onExit = [&menu] { menu.startHideTimer(); };
    }
}
