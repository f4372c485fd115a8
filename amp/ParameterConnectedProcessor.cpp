#include "ParameterConnectedProcessor.h"

std::atomic<float>* ParameterConnectedProcessor::getRawValue (const juce::String& id) const
{
    auto* raw = parameters->getRawParameterValue (id);
    jassert (raw != nullptr);

    if (raw == nullptr)
    {
        static std::atomic<float> missingParameter { 0.0f };
        return &missingParameter;
    }

    return raw;
}
