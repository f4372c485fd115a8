#pragma once

#include "PluginPresets.h"
#include "PresetManagerComponent.h"

#include <memory>

/** The plug-in's preset bar: numbers its menu items from 1. */
class PluginPresetManagerComponent : public PresetManagerComponent
{
public:
    using PresetManagerComponent::PresetManagerComponent;

    std::shared_ptr<PluginPresets> pluginPresets;

protected:
    void updateFirstItemId() override { firstItemId = 1; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetManagerComponent)
};
