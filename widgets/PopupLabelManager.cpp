/*
 * Meant to be mixed into a juce::Slider. Attaching finds the slider through a cast of this object,
 * stores the pop-up, replaces the slider's onValueChange and, when the object is also a
 * MouseEventsManager, sets its pop-up callbacks. Mouse enter and press show the pop-up, release
 * and exit hide it, and drag refreshes its value, each only while canReact allows.
 */
#include "PopupLabelManager.h"

#include "MouseEventsManager.h"

void PopupLabelManager::attachAndSetupPopupValueLabel (PopupValueLabel& newPopup)
{
    // Succeeds only when the object is also a Slider; otherwise nothing is attached and every
    // method below stays inert.
    slider = dynamic_cast<juce::Slider*> (this);
    if (slider == nullptr)
        return;

    popup = &newPopup;
    // Replaces any earlier onValueChange handler on the slider.
    slider->onValueChange = [this] { if (popup != nullptr) updatePopupValue(); };

    if (auto* events = dynamic_cast<MouseEventsManager*> (this))
    {
        auto& set = events->popupCallbacks;
        set.onEnter = [this] { sliderMouseEnter(); };
        set.onMouseDown = [this] { sliderMouseDown(); };
        set.onDoubleClick = [this] { sliderDoubleClick(); };
        set.onMouseUp = [this] { sliderMouseUp(); };
        set.onExit = [this] { sliderMouseExit(); };
        set.onDrag = [this] { sliderMouseDrag(); };
    }
}

void PopupLabelManager::placePopupLabel()
{
    if (popup == nullptr || slider == nullptr)
        return;

    const auto b = slider->getBounds().toFloat();
    // Centres on the slider and adds the offset: a slider at x 100 and 40 wide, with offset 0 and
    // a pop-up 60 wide, puts the pop-up at x 90.
    popup->setFloatBounds (b.getX() + b.getWidth() / 2.0f + popup->xOffset - popup->popupWidth / 2.0f,
                           b.getY() + b.getHeight() / 2.0f + popup->yOffset - popup->popupHeight / 2.0f,
                           popup->popupWidth, popup->popupHeight);
}

void PopupLabelManager::updatePopupValue()
{
    if (popup == nullptr || slider == nullptr)
        return;

    popup->setValue ((float) slider->getValue());
    // Position is refreshed only while the pop-up shows.
    if (popup->isVisible())
        placePopupLabel();
}

bool PopupLabelManager::canReact() const
{
    return popup != nullptr && slider != nullptr && slider->isEnabled();
}

void PopupLabelManager::showPopupAndUpdate()
{
    popup->setVisible (true);
    updatePopupValue();
}

void PopupLabelManager::sliderMouseEnter()
{
    if (canReact())
        showPopupAndUpdate();
}

void PopupLabelManager::sliderMouseDown()
{
    if (canReact())
        showPopupAndUpdate();
}

void PopupLabelManager::sliderMouseUp()
{
    // Release hides the pop-up even while the mouse is still over the slider.
    if (canReact())
        popup->setVisible (false);
}

void PopupLabelManager::sliderMouseExit()
{
    if (canReact())
        popup->setVisible (false);
}

void PopupLabelManager::sliderMouseDrag()
{
    if (canReact())
        updatePopupValue();
}
