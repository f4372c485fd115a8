#include "HostType.h"

std::atomic<const juce::PluginHostType*> HostType::overridden { nullptr };

const juce::PluginHostType& HostType::get()
{
    if (const auto* host = overridden.load())
        return *host;

    static const juce::PluginHostType detected;
    return detected;
}

HostType::ScopedOverride::ScopedOverride (juce::PluginHostType::HostType host)
{
    pretended.type = host;
    previous = overridden.exchange (&pretended);
}

HostType::ScopedOverride::~ScopedOverride()
{
    overridden.store (previous);
}
