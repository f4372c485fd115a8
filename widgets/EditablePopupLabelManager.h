#pragma once

#include "EditablePopupValueLabel.h"
#include "PopupLabelManager.h"

/** A pop-up manager whose pop-up also takes typed values: a double-click on
    the slider opens the text field, Return applies the number. Hover style:
    the pop-up shows while the mouse is over the slider or pressing it. */
class EditablePopupLabelManager : public PopupLabelManager
{
public:
    static constexpr int maximumTypedCharacters = 5;

    void attachPopupValueLabel (PopupValueLabel& popupToAttach) override;

    void sliderMouseEnter() override;
    void sliderMouseDown() override;
    void sliderDoubleClick() override;
    void sliderMouseUp() override {}
    void sliderMouseExit() override;

    virtual void setupValueEditor();
    virtual void applyTypedValue();

    /** Opens the text field with the shown value. */
    void startEditing();

    EditablePopupValueLabel* editablePopup = nullptr;
    /** A typed value is multiplied by this before it reaches the slider. */
    float valueFactor = 1.0f;

protected:
    void showWithValueLabel();
    void hideAll();
};
