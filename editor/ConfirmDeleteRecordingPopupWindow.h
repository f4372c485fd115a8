#pragma once

#include <functional>
#include "VontraCentredLabel.h"
#include "VontraMinimalButton.h"
#include "VontraPopupWindow.h"

/** Asks whether a take is to be dropped. Minimal form: plain buttons. */
class ConfirmDeleteRecordingPopupWindow : public VontraPopupWindow
{
public:
    ConfirmDeleteRecordingPopupWindow();

    void setupContent() override;
    void layoutContent() override;

    std::function<void()> onConfirm = [] {};
    std::function<void()> onCancel = [] {};

    VontraCentredLabel title { "delete recording title", "Delete recording?" };
    VontraMinimalButton deleteButton { "D E L E T E" };
    VontraMinimalButton cancelButton { "C A N C E L" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDeleteRecordingPopupWindow)
};
