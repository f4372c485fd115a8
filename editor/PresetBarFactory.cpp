/*
 * Builds the preset bar. A plug-in manager gets the plug-in bar, given its presets, with the list
 * refreshed and the buttons reset; any other manager gets a plain bar. Either way the manager is
 * handed the bar's raw pointer, while ownership goes to the caller.
 */
#include "PresetBarFactory.h"

#include "PluginPresetManagerComponent.h"
#include "PluginStateAndPresetManager.h"

std::unique_ptr<PresetManagerComponent> PresetBarFactory::createFor (StateAndPresetManager& manager,
                                                                      juce::Component* owner, bool showUndoRedo)
{
    if (auto* pluginManager = dynamic_cast<PluginStateAndPresetManager*> (&manager))
    {
        auto bar = std::make_unique<PluginPresetManagerComponent> (owner, pluginManager, showUndoRedo);
        bar->pluginPresets = pluginManager->pluginPresets;
        bar->refreshPresetList();
        bar->resetButtonStates();
        manager.attachComponent (bar.get());
        return bar;
    }

    auto bar = std::make_unique<PresetManagerComponent> (owner, &manager, showUndoRedo);
    manager.attachComponent (bar.get());
    return bar;
}
