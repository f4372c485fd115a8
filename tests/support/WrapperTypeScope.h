#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Makes processors built in its lifetime act as the given wrapper (the
    standalone program or the VST3 plug-in), as JUCE's wrappers do, and
    restores the previous wrapper type afterwards. */
class WrapperTypeScope
{
public:
    explicit WrapperTypeScope (juce::AudioProcessor::WrapperType type)
        : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    }

    ~WrapperTypeScope()
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

private:
    juce::AudioProcessor::WrapperType previous;
    JUCE_DECLARE_NON_COPYABLE (WrapperTypeScope)
};
