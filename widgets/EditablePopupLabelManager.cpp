/*
 * Drives an editable value pop-up from a slider's mouse events. Attaching the pop-up takes the
 * double-click away from the slider and hooks the edit label: a text change applies the typed
 * number to the slider, and closing the editor hides everything. Entering or pressing the slider
 * shows the value label. Leaving hides it unless the field is being edited. A double-click opens
 * the field with the current value.
 */
#include "EditablePopupLabelManager.h"

#include "FloatPrecisionHorizontalSlider.h"
#include "FloatPrecisionRotarySlider.h"
#include "FloatPrecisionVerticalSlider.h"

namespace
{
    // Only these three slider classes get the flag set. Any other slider's double-click handling
    // is left unchanged.
    void ignoreSliderDoubleClick (juce::Slider* slider)
    {
        if (auto* rotary = dynamic_cast<FloatPrecisionRotarySlider*> (slider))
            rotary->ignoreDefaultDoubleClick = true;
        else if (auto* horizontal = dynamic_cast<FloatPrecisionHorizontalSlider*> (slider))
            horizontal->ignoreDefaultDoubleClick = true;
        else if (auto* vertical = dynamic_cast<FloatPrecisionVerticalSlider*> (slider))
            vertical->ignoreDefaultDoubleClick = true;
    }
}

void EditablePopupLabelManager::attachPopupValueLabel (PopupValueLabel& newPopup)
{
    attachAndSetupPopupValueLabel (newPopup);
    // When slider is still null after attaching, neither the double-click flag nor the edit
    // callbacks are set.
    if (slider == nullptr)
        return;

    // The double-click belongs to the pop-up: it must not reset the slider.
    ignoreSliderDoubleClick (slider);

    // A pop-up that is not an EditablePopupValueLabel leaves editablePopup null. In that case
    // applyTypedValue runs no onValueEdited.
    editablePopup = dynamic_cast<EditablePopupValueLabel*> (&newPopup);
    if (editablePopup != nullptr)
    {
        editablePopup->editLabel.onTextChange = [this] { applyTypedValue(); };
        editablePopup->editLabel.onEditorHide = [this] { hideAll(); };
    }
}

void EditablePopupLabelManager::showWithValueLabel()
{
    popup->setVisible (true);
    popup->valueLabel.setVisible (true);
    updatePopupValue();
}

void EditablePopupLabelManager::hideAll()
{
    if (popup == nullptr)
        return;
    popup->setVisible (false);
    popup->editLabel.setVisible (false);
    popup->valueLabel.setVisible (false);
}

void EditablePopupLabelManager::sliderMouseEnter()
{
    if (canReact())
        showWithValueLabel();
}

void EditablePopupLabelManager::sliderMouseDown()
{
    if (canReact())
        showWithValueLabel();
}

void EditablePopupLabelManager::sliderDoubleClick()
{
    if (canReact())
        startEditing();
}

void EditablePopupLabelManager::sliderMouseExit()
{
    // While the field is being edited, the pop-up stays open when the mouse leaves the slider.
    if (! canReact() || popup->editLabel.isBeingEdited())
        return;
    popup->setVisible (false);
    popup->valueLabel.setVisible (false);
}

void EditablePopupLabelManager::startEditing()
{
    if (popup == nullptr || slider == nullptr)
        return;

    // The field starts from the current value, also when the value label was
    // never refreshed (a value that never changed since the pop-up was attached).
    popup->setValue ((float) slider->getValue());
    popup->setVisible (true);
    popup->valueLabel.setVisible (false);
    popup->editLabel.setVisible (true);
    // Only the text before the first space goes into the field, so a trailing unit is dropped:
    // "2.3 dB" gives "2.3".
    popup->editLabel.setText (popup->valueLabel.getText().upToFirstOccurrenceOf (" ", false, false), juce::dontSendNotification);
    popup->editLabel.showEditor();
    // Runs after showEditor, because getCurrentTextEditor returns a text editor only while the
    // label is being edited.
    setupValueEditor();
}

void EditablePopupLabelManager::setupValueEditor()
{
    if (popup == nullptr)
        return;

    if (auto* editor = popup->editLabel.getCurrentTextEditor())
    {
        editor->setJustification (juce::Justification::centred);
        // Typing is limited to five characters, taken only from digits, the point and the minus
        // sign.
        editor->setInputRestrictions (maximumTypedCharacters, "0123456789.-");
        editor->applyFontToAllText (popup->editLabel.getFont());
    }
}

void EditablePopupLabelManager::applyTypedValue()
{
    if (popup == nullptr || slider == nullptr)
        return;

    hideAll();
    // getFloatValue reads the leading number, and text without one gives 0. With valueFactor 100,
    // a typed 0.5 sets the slider to 50.
    const auto typed = popup->editLabel.getText().getFloatValue();
    // The notification is asynchronous, so the slider's listeners run later from the message loop
    // rather than inside this text-change callback.
    slider->setValue ((double) (typed * valueFactor), juce::sendNotificationAsync);
    if (editablePopup != nullptr)
        if (auto callback = editablePopup->onValueEdited)
            callback();
}
