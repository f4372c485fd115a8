#include "MainSection.h"

MainSection::MainSection (juce::AudioProcessorValueTreeState& tree) : EditorSection (tree, false)
{
    initialiseSection();
}

void MainSection::loadImages (bool wait)
{
    EditorSection::loadImages (wait);
}
