#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The host this process runs in, found out once and kept. */
inline const juce::PluginHostType& hostType()
{
    static const juce::PluginHostType type;
    return type;
}
