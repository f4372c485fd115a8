#pragma once

#include "PresetManagerComponent.h"

#include <memory>

class StateAndPresetManager;

/** Makes the preset bar for an editor and attaches it to the preset manager:
    the plug-in's own bar for the plug-in's manager, the plain bar otherwise.
    Message thread only. */
struct PresetBarFactory
{
    static std::unique_ptr<PresetManagerComponent> createFor (StateAndPresetManager& manager, juce::Component* owner,
                                                              bool showUndoRedo);
};
