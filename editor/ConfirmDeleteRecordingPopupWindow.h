#pragma once

#include <functional>
#include "VontraCentredLabel.h"
#include "VontraDorvoPopupWindowButton.h"
#include "VontraPopupWindow.h"

/** Asks whether a take is to be dropped. CANCEL has the keyboard focus, so
    Return never drops a take by accident. */
class ConfirmDeleteRecordingPopupWindow : public VontraPopupWindow
{
public:
    ConfirmDeleteRecordingPopupWindow();

    void setupContent() override;
    void layoutContent() override;
    void focusGained (juce::Component::FocusChangeType) override;

    std::function<void()> onConfirm = [] {};
    std::function<void()> onCancel = [] {};

    VontraDorvoPopupWindowButton& getDeleteButton() noexcept { return deleteButton; }
    VontraDorvoPopupWindowButton& getCancelButton() noexcept { return cancelButton; }

private:
    void setLambdas();
    bool isUpright() const;

    VontraCentredLabel title { "title", "Delete recording?" };
    VontraDorvoPopupWindowButton deleteButton { "DELETE", "D E L E T E" };
    VontraDorvoPopupWindowButton cancelButton { "CANCEL", "C A N C E L" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDeleteRecordingPopupWindow)
};
