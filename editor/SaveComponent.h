#pragma once

#include <functional>
#include "FloatPrecisionTextEditor.h"
#include "VontraCentredLabel.h"
#include "VontraMinimalButton.h"
#include "VontraPopupWindow.h"

class PresetManagerComponent;

/** The preset bar's save dialog: a name field with SAVE and CANCEL. Deletes
    itself after either button. Minimal form: plain field and buttons. */
class SaveComponent : public VontraPopupWindow
{
public:
    explicit SaveComponent (PresetManagerComponent* presetBar);

    void layoutContent() override;

    std::function<void()> onConfirm = [] {};
    std::function<void()> onCancel = [] {};

    VontraCentredLabel title { "save preset title", "Save preset" };
    FloatPrecisionTextEditor nameField { "preset name text editor" };
    VontraMinimalButton saveButton { "S A V E" };
    VontraMinimalButton cancelButton { "C A N C E L" };

private:
    void finish (std::function<void()>& callback);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveComponent)
};
