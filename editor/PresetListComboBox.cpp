#include "PresetListComboBox.h"

PresetListComboBox::PresetListComboBox (const juce::String& name) : FloatPrecisionComboBox (name)
{
}

void PresetListComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        onRightClick();
        return;
    }

    juce::ComboBox::mouseDown (e);
}

void PresetListComboBox::showTextWithoutSelecting (const juce::String& text)
{
    // juce::ComboBox::setText selects an item with the same text; the combo
    // box's own label holds the shown text, so it is set directly.
    setSelectedId (0, juce::dontSendNotification);

    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            textLabel->setText (text, juce::dontSendNotification);

    repaint();
}
