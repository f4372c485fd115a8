#pragma once

#include "PresetDialogWindow.h"
#include "VontraDorvoPopupWindowButton.h"

class PresetManagerComponent;

/** The preset bar's "Delete preset?" dialog: DELETE confirms, CANCEL cancels. */
class DeleteComponent : public PresetDialogWindow
{
public:
    /** Made by the preset bar, which wires its callbacks and shows it. */
    explicit DeleteComponent (PresetManagerComponent* bar);

    void layoutContent() override;

    VontraCentredLabel title { "Delete preset?" };
    VontraDorvoPopupWindowButton deleteButton { "DELETE", "D E L E T E" };
    VontraDorvoPopupWindowButton cancelButton { "CANCEL", "C A N C E L" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteComponent)
};
