#pragma once

#include <juce_core/juce_core.h>

class StateAndPresetManager;

/** The live preset managers of the process that have scanned the presets
    folder, so that a manager that finds the folder changed can bring all of
    them up to date. Guarded by the shared preset list's lock. */
class PresetManagerRegistry
{
public:
    static PresetManagerRegistry& getInstance();

    // The following need SharedPresetList's lock held.
    void add (StateAndPresetManager* manager) { managers.addIfNotAlreadyThere (manager); }
    void remove (StateAndPresetManager* manager) { managers.removeAllInstancesOf (manager); }
    const juce::Array<StateAndPresetManager*>& getManagers() const { return managers; }

private:
    PresetManagerRegistry() = default;

    juce::Array<StateAndPresetManager*> managers;

    JUCE_DECLARE_NON_COPYABLE (PresetManagerRegistry)
};
