#pragma once

#include <functional>
#include "VontraCentredLabel.h"
#include "VontraMinimalButton.h"
#include "VontraPopupWindow.h"

class PresetManagerComponent;

/** The preset bar's delete dialog: "Delete preset?" with DELETE and CANCEL.
    Deletes itself after either button. Minimal form: plain buttons. */
class DeleteComponent : public VontraPopupWindow
{
public:
    explicit DeleteComponent (PresetManagerComponent* presetBar);

    void layoutContent() override;

    std::function<void()> onConfirm = [] {};
    std::function<void()> onCancel = [] {};

    VontraCentredLabel title { "delete preset title", "Delete preset?" };
    VontraMinimalButton deleteButton { "D E L E T E" };
    VontraMinimalButton cancelButton { "C A N C E L" };

private:
    void finish (std::function<void()>& callback);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteComponent)
};
