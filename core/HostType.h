#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The host this process runs in, found out once and kept. Every host-specific
    branch asks hostType(); a test stands in for a host with HostType::ScopedOverride. */
class HostType
{
public:
    static const juce::PluginHostType& get();

    /** Makes hostType() answer the given host while it lives (tests; one at a time). */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (juce::PluginHostType::HostType host);
        ~ScopedOverride();

    private:
        juce::PluginHostType pretended;
        const juce::PluginHostType* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

private:
    static std::atomic<const juce::PluginHostType*> overridden;
};

inline const juce::PluginHostType& hostType()
{
    return HostType::get();
}
