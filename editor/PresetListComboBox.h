#pragma once

#include <functional>
#include "FloatPrecisionComboBox.h"

/** The preset menu: a combo box whose root menu holds one entry that opens
    the list of presets. A right click never opens it; it runs onRightClick. */
class PresetListComboBox : public FloatPrecisionComboBox
{
public:
    explicit PresetListComboBox (const juce::String& name);

    void mouseDown (const juce::MouseEvent&) override;

    /** Shows a text with no item selected, even when an item has that text. */
    void showTextWithoutSelecting (const juce::String& text);

    std::function<void()> onRightClick = [] {};
    juce::PopupMenu userMenu;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListComboBox)
};
