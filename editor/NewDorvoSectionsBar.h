#pragma once

#include "ComponentParameterConnections.h"
#include "FloatPrecisionComponent.h"

/** The row of three stage switches near the bottom of the editor.
    Minimal form: an empty bar with its constructor. */
class NewDorvoSectionsBar : public FloatPrecisionComponent,
                            public ComponentParameterConnections
{
public:
    NewDorvoSectionsBar (const juce::String& name, juce::AudioProcessorValueTreeState& tree);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewDorvoSectionsBar)
};
