#pragma once

#include <functional>
#include "FloatPrecisionTextEditor.h"
#include "VontraBackgroundVeil.h"
#include "VontraCentredLabel.h"
#include "VontraMinimalButton.h"
#include "VontraPopupWindow.h"

/** Asks for the name of a finished take: SAVE or CANCEL (which asks to
    confirm dropping it). Minimal form: plain field and buttons. */
class RecordingPopupWindow : public VontraPopupWindow
{
public:
    RecordingPopupWindow();

    void setupContent() override;
    void layoutContent() override;
    /** The local time as "%Y_%m_%d_%I-%M%p". */
    void setDefaultFileName();

    std::function<void (const juce::String&)> onSave = [] (const juce::String&) {};
    std::function<void()> onDelete = [] {};

    VontraBackgroundVeil innerVeil { 0.025f };
    VontraCentredLabel title { "save recording title", "Save Recording" };
    FloatPrecisionTextEditor nameField { "file name text editor" };
    VontraMinimalButton saveButton { "S A V E" };
    VontraMinimalButton cancelButton { "C A N C E L" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingPopupWindow)
};
