#pragma once

#include <functional>
#include "VontraCentredLabel.h"
#include "VontraMinimalButton.h"
#include "VontraPopupWindow.h"

/** The pop-up shown while a control waits for its MIDI key, with CLEAR and
    CANCEL. Minimal form: buttons and caption, plainly laid out. */
class VontraMidiLearnPopup : public VontraPopupWindow
{
public:
    VontraMidiLearnPopup();

    void layoutContent() override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onCancel = [] {};
    std::function<void()> onClear = [] {};

    VontraMinimalButton cancelButton { "C A N C E L" };
    VontraMinimalButton clearButton { "C L E A R" };
    VontraCentredLabel label { "midi learn label", "W A I T I N G   F O R   M I D I   I N P U T" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraMidiLearnPopup)
};
