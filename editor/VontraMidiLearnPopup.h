#pragma once

#include <functional>
#include "VontraCentredLabel.h"
#include "VontraMinimalButton.h"
#include "VontraPopupWindow.h"

/** The pop-up shown while a control waits for its MIDI key: "C L E A R"
    removes the control's mapping, "C A N C E L" (or a click anywhere else on
    the pop-up) gives up. It has no quit button: it closes through its buttons,
    the veil or a learned key. */
class VontraMidiLearnPopup : public VontraPopupWindow
{
public:
    VontraMidiLearnPopup();
    ~VontraMidiLearnPopup() override;

    void layoutContent() override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onCancel = [] {};
    std::function<void()> onClear = [] {};

    VontraMinimalButton cancelButton { "C A N C E L" };
    VontraMinimalButton clearButton { "C L E A R" };
    VontraCentredLabel waitingLabel { "W A I T I N G   F O R   M I D I   I N P U T" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraMidiLearnPopup)
};
