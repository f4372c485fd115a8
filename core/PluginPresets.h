#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** An object shared by every plug-in preset manager and plug-in preset bar of
    the process while any of them is alive. It carries no data. */
class PluginPresets
{
public:
    PluginPresets() = default;

    /** The live instance, or a new one when none is alive. */
    static std::shared_ptr<PluginPresets> getSharedInstance();

private:
    JUCE_DECLARE_NON_COPYABLE (PluginPresets)
};
