#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PresetBarInterface.h"

#include <atomic>
#include <functional>
#include <memory>

/** Keeps the current preset's name and modified mark, turns the parameter tree
    into the host state or a preset file and back, loads, saves and deletes the
    user's preset files, and keeps the editor's preset bar up to date (through
    the bar's interface: the bar itself belongs to the editor).

    Threads: the host saves and applies states on a thread of its choosing, the
    preset bar works on the message thread, and watched parameters may change on
    the audio thread. On the audio thread the manager only tests and sets atomic
    flags; a timer on the message thread, running while a preset bar is
    attached, turns them into bar updates. Everything that touches the bar runs
    on the message thread. */
class StateAndPresetManager : public juce::AudioProcessorValueTreeState::Listener,
                              private juce::Timer
{
public:
    struct Preset
    {
        juce::String name;
        juce::File file;
    };

    StateAndPresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& tree,
                           const juce::StringArray& watchedParameterIds, juce::UndoManager& undoManager);
    ~StateAndPresetManager() override;

    void parameterChanged (const juce::String& parameterId, float newValue) override;

    virtual void beforePresetScan() {}
    virtual void loadDefaultState() {}
    virtual void loadEmbeddedPreset (const juce::String& presetName) { juce::ignoreUnused (presetName); }
    virtual void beforeStateWrite (std::unique_ptr<juce::XmlElement>& state) { juce::ignoreUnused (state); }
    virtual void afterStateRead (std::unique_ptr<juce::XmlElement>& state) { juce::ignoreUnused (state); }

    /** Replaces the block's contents with the state in host form (true) or preset form (false). */
    void getState (juce::MemoryBlock& destination, bool isHostState);
    /** Applies a state blob of either form; a blob that is not a state changes nothing. */
    void setState (const void* data, int sizeInBytes, bool isHostState);

    /** Loads the listed preset of that name. Fails, changing nothing, when
        there is none, its file has gone or it cannot be read as a preset; the
        failure says why. */
    juce::Result loadPreset (const juce::String& name);
    /** Saves the current parameters under the name. Does nothing (and says so)
        while the preset is marked modified; the name is checked first. */
    juce::Result savePreset (const juce::String& name, bool onlyIfNew);
    /** The preset bar's save: clears the modified mark and saves; when the save
        fails the mark and the name stay as they were. */
    juce::Result savePresetAs (const juce::String& name);
    /** Deletes the current preset's file; says why when it cannot. */
    juce::Result deleteCurrentPreset();
    /** The same, only when the current preset is the one of that name (the
        one the user was shown and confirmed); otherwise nothing is deleted. */
    juce::Result deleteCurrentPreset (const juce::String& confirmedName);
    bool isFactoryPreset (const juce::String& name) const;

    juce::StringArray getPresetNames() const;
    juce::Array<Preset> getPresets() const;

    /** Scans the presets folder, registers this manager and rebuilds the lists. */
    void refreshPresetList();
    /** Refills this manager's list from the shared list and refreshes its bar. */
    void rebuildPresetList();

    void loadInitialState();
    void refreshComponent();
    /** Shows and loads the named preset in the attached bar; any thread. */
    void selectPresetByName (const juce::String& name);
    /** Steps the attached bar to the next or previous preset; any thread. */
    void switchPreset (bool next);

    /** The shown name: the preset's name, followed by "*" while modified. */
    juce::String getCurrentPresetName() const;
    /** The preset's name without the modified mark. */
    juce::String getPresetName() const;

    /** Stores the editor's preset bar and starts its updates. Message thread. */
    void attachComponent (PresetBarInterface* bar);
    /** Called by the preset bar's destructor, on the message thread. */
    void detachComponent (PresetBarInterface* bar);
    PresetBarInterface* getComponent() const;

    juce::AudioProcessor& getProcessor() { return processor; }
    juce::AudioProcessorValueTreeState& getTree() { return tree; }
    juce::UndoManager& getUndoManager() { return undoManager; }

    static constexpr int barUpdateIntervalMs = 30;
    static inline const juce::String defaultPresetName { "Default" };

    std::atomic<bool> loadingHostState { false };
    std::atomic<bool> loadingPreset { false };
    std::atomic<bool> modified { false };
    std::atomic<bool> suppressChangeTracking { false };
    juce::StringArray factoryPresetNames;
    std::atomic<int> uiWidth { 1800 };
    int defaultUiWidth = 1800;
    std::atomic<int> uiHeight { 1000 };
    int defaultUiHeight = 1000;
    std::atomic<bool> firstLoadProTools { true };
    juce::CriticalSection presetLock;
    juce::StringArray saveExclusions { "mono-input" };
    juce::StringArray loadExclusions { "mono-input" };
    juce::CriticalSection stateLock;

protected:
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;

private:
    // Lets messages posted to the message thread find out whether the manager
    // still exists, and keeps it alive while they run.
    struct Link
    {
        juce::CriticalSection lock;
        StateAndPresetManager* manager = nullptr;
    };

    void timerCallback() override;
    void createState (juce::MemoryBlock& destination, bool isHostState, const juce::String& name);
    void applyState (std::unique_ptr<juce::XmlElement> xml, bool isHostState);
    bool isStateElement (const juce::XmlElement& xml) const;
    /** The end of every state change, applied or not: the bar shows the outcome. */
    void finishStateChange();
    void applyHostFields (const juce::XmlElement& xml, const juce::String& storedName);
    void applyParameterValues (const juce::ValueTree& loaded, bool isHostState);
    void registerStoredPresetName (const juce::String& storedName);
    /** Ok for the name of a listed preset, otherwise the name rule's verdict. */
    juce::Result checkNameToSave (const juce::String& name) const;
    juce::Result savePresetUnderLock (const juce::String& name, bool onlyIfNew, bool mayOverwriteUnlisted);
    void setPresetName (const juce::String& name);
    const Preset* findPreset (const juce::String& name) const;
    void rebuildPresetListUnderSharedLock();

    /** Runs the action with the attached bar on the message thread: at once
        when called there, otherwise posted. Does nothing without a bar. */
    void withComponent (std::function<void (PresetBarInterface&)> action);

    mutable juce::SpinLock nameLock;
    juce::String storedPresetName { defaultPresetName };

    PresetBarInterface* component = nullptr; // message thread only
    std::atomic<bool> componentAttached { false };

    juce::Array<Preset> presets; // guarded by the shared preset list's lock

    // Requests from other threads, taken up by the timer on the message thread.
    std::atomic<bool> modifiedUpdatePending { false };
    std::atomic<bool> undoUpdatePending { false };
    std::atomic<int> pendingPresetSteps { 0 };
    juce::SpinLock pendingNameLock;
    juce::String pendingPresetName;
    std::atomic<bool> presetNamePending { false };

    juce::StringArray watchedIds;
    std::shared_ptr<Link> link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateAndPresetManager)
};
