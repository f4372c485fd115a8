#include "EditorSection.h"

EditorSection::EditorSection (juce::AudioProcessorValueTreeState& tree, bool drawsItsBackground)
    : VontraEditorSection (tree), drawsBackground (drawsItsBackground)
{
}

void EditorSection::loadImages (bool)
{
}
