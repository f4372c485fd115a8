#include "NewDorvoSectionsBar.h"

NewDorvoSectionsBar::NewDorvoSectionsBar (const juce::String& name, juce::AudioProcessorValueTreeState& tree)
    : FloatPrecisionComponent (name), ComponentParameterConnections (tree)
{
}
