#pragma once

#include "EditorSection.h"

/** The section that holds the three amp panels and places them in the editor.
    Minimal form: an empty section with the editor's interface. */
class MainSection : public EditorSection
{
public:
    explicit MainSection (juce::AudioProcessorValueTreeState& tree);

    void loadImages (bool wait) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainSection)
};
