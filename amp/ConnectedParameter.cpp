#include "ConnectedParameter.h"

void ConnectedParameter::connect (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    parameterId = id;
    rawValue = tree.getRawParameterValue (id);

    // Every ID a stage connects is part of the layout; a missing one is a programming error.
    jassert (rawValue != nullptr);
    if (rawValue == nullptr)
    {
        static std::atomic<float> missingParameter { 0.0f };
        rawValue = &missingParameter;
    }

    lastAppliedValue = getCurrentValue();
}
