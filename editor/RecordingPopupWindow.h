#pragma once

#include <functional>
#include "DorvoSavePresetWindowLookAndFeel.h"
#include "VontraBackgroundVeil.h"
#include "VontraCentredLabel.h"
#include "VontraDorvoPopupWindowButton.h"
#include "VontraPopupWindow.h"
#include "VontraTextEditor.h"

/** The pop-up that names a finished take: a name field proposed from the
    local time, SAVE and CANCEL. CANCEL asks whether to drop the take. A save
    that fails keeps the pop-up open with the reason under the field. A take
    that stopped on its own (its file could not be written further) is offered
    as an incomplete take, with the reason above the field. */
class RecordingPopupWindow : public VontraPopupWindow
{
public:
    RecordingPopupWindow();
    ~RecordingPopupWindow() override;

    void setupContent() override;
    void layoutContent() override;

    /** Proposes the current local time as the name, e.g. 2024_03_05_07-09PM. */
    void setDefaultFileName();

    /** The proposed name for a moment in time, in local time. */
    static juce::String defaultFileNameFor (juce::Time);

    /** Shows why the take could not be saved; cleared by the next edit. */
    void showError (const juce::String& reason);

    /** Why the take stopped before the user stopped it; empty for a whole take. */
    void setIncompleteTake (const juce::String& whyItStopped);
    bool isForIncompleteTake() const noexcept { return incompleteNotice.isVisible(); }

    std::function<void (juce::String)> onSave = [] (juce::String) {};
    std::function<void()> onDelete = [] {};

    VontraBackgroundVeil& getInnerVeil() noexcept { return innerVeil; }
    VontraTextEditor& getFileNameField() noexcept { return fileNameField; }
    VontraDorvoPopupWindowButton& getSaveButton() noexcept { return saveButton; }
    VontraDorvoPopupWindowButton& getCancelButton() noexcept { return cancelButton; }
    const VontraCentredLabel& getErrorLabel() const noexcept { return errorLabel; }
    const VontraCentredLabel& getTitle() const noexcept { return title; }
    const VontraCentredLabel& getIncompleteNotice() const noexcept { return incompleteNotice; }

private:
    void setLambdas();
    void submit();
    bool isUpright() const;

    VontraBackgroundVeil innerVeil { 0.025f };
    VontraCentredLabel title { "title", "Save Recording" };
    VontraTextEditor fileNameField { "file name text editor", false };
    DorvoSavePresetWindowLookAndFeel lookAndFeel;
    VontraDorvoPopupWindowButton saveButton { "SAVE", "S A V E" };
    VontraDorvoPopupWindowButton cancelButton { "CANCEL", "C A N C E L" };
    VontraCentredLabel errorLabel { "error", {} };
    VontraCentredLabel incompleteNotice { "incomplete take", {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingPopupWindow)
};
