#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "PopupValueLabel.h"

/** The part of a slider that drives its value pop-up: shows it while the mouse
    is over the slider or pressing it, and keeps its value up to date. */
class PopupLabelManager
{
public:
    virtual ~PopupLabelManager() = default;

    /** Attaches the pop-up and wires the slider's value and mouse callbacks to it. */
    void attachAndSetupPopupValueLabel (PopupValueLabel& popupToAttach);

    virtual void attachPopupValueLabel (PopupValueLabel& popupToAttach) { attachAndSetupPopupValueLabel (popupToAttach); }
    /** Centres the pop-up on the slider plus its offset (both children of one parent). */
    virtual void placePopupLabel();
    virtual void updatePopupValue();
    virtual void sliderMouseEnter();
    virtual void sliderMouseDown();
    virtual void sliderDoubleClick() {}
    virtual void sliderMouseUp();
    virtual void sliderMouseExit();
    virtual void sliderMouseDrag();

    PopupValueLabel* getPopup() const noexcept { return popup; }

protected:
    /** False while the slider is disabled or has no pop-up: then no reaction does anything. */
    bool canReact() const;
    void showPopupAndUpdate();

    PopupValueLabel* popup = nullptr;
    juce::Slider* slider = nullptr;
};
