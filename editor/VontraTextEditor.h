#pragma once

#include <memory>
#include "FloatPrecisionTextEditor.h"
#include "VontraColors.h"

/** The one-line name field of the editor's dialogs: centred text, no
    indents, and at most 35 typed or pasted characters (a longer text set by
    the program is shown whole). */
class VontraTextEditor : public FloatPrecisionTextEditor
{
public:
    static constexpr int maximumLength = 35;
    static constexpr juce::juce_wchar passwordCharacter = 0x2022;

    VontraTextEditor (const juce::String& name, bool isPassword);

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraTextEditor)
};
