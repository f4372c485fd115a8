#include "StateAndPresetManager.h"

#include "AtomicFileWriter.h"
#include "BinaryXmlContainer.h"
#include "BoundedFileReader.h"
#include "FailureMessage.h"
#include "HostType.h"
#include "NumberText.h"
#include "PresetFileName.h"
#include "PresetManagerRegistry.h"
#include "SharedPresetList.h"

#include <limits>

namespace StateKeys
{
    static const juce::Identifier presetName { "PresetName" };
    static const juce::Identifier presetWasModified { "presetWasModified" };
    static const juce::String lastUIWidth { "lastUIWidth" };
    static const juce::String lastUIHeight { "lastUIHeight" };
    static const juce::String firstLoadProTools { "first-load-pro-tools" };
    static const juce::Identifier id { "id" };
    static const juce::Identifier value { "value" };
}

StateAndPresetManager::StateAndPresetManager (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& t,
                                              const juce::StringArray& watchedParameterIds, juce::UndoManager& u)
    : processor (p), tree (t), undoManager (u), link (std::make_shared<Link>())
{
    link->manager = this;

    SharedPresetList::getPresetsFolder().createDirectory();

    // An ID listed twice is watched once.
    watchedIds = watchedParameterIds;
    watchedIds.removeDuplicates (false);
    for (const auto& id : watchedIds)
        tree.addParameterListener (id, this);
}

StateAndPresetManager::~StateAndPresetManager()
{
    {
        const juce::ScopedLock scope (link->lock);
        link->manager = nullptr;
        stopTimer();
    }

    for (const auto& id : watchedIds)
        tree.removeParameterListener (id, this);

    const juce::ScopedLock shared (SharedPresetList::getInstance().getLock());
    PresetManagerRegistry::getInstance().remove (this);
}

//==============================================================================
void StateAndPresetManager::parameterChanged (const juce::String&, float)
{
    // Any thread, the audio thread included: only atomic flags are touched here.
    if (suppressChangeTracking)
        return;

    const bool loading = loadingHostState || loadingPreset;

    if (modified && ! loading)
    {
        if (componentAttached)
            undoUpdatePending = true;
        return;
    }

    if (loading)
        return;

    if (! modified.exchange (true) && componentAttached)
        modifiedUpdatePending = true;
}

void StateAndPresetManager::timerCallback()
{
    const juce::ScopedLock scope (link->lock);
    if (link->manager == nullptr || component == nullptr)
        return;

    if (modifiedUpdatePending.exchange (false))
        component->markModified();

    if (undoUpdatePending.exchange (false))
        component->noteUndoableChange();

    for (auto steps = pendingPresetSteps.exchange (0); steps != 0; steps += (steps > 0 ? -1 : 1))
        component->stepPreset (steps > 0);

    if (presetNamePending.exchange (false))
    {
        juce::String name;
        {
            const juce::SpinLock::ScopedLockType pending (pendingNameLock);
            name.swapWith (pendingPresetName);
        }
        component->postShownName (name);
    }
}

//==============================================================================
void StateAndPresetManager::attachComponent (PresetBarInterface* bar)
{
    JUCE_ASSERT_MESSAGE_THREAD
    {
        const juce::ScopedLock scope (presetLock);
        component = bar;
    }

    modifiedUpdatePending = false;
    undoUpdatePending = false;
    pendingPresetSteps = 0;
    presetNamePending = false;
    componentAttached = true;
    startTimer (barUpdateIntervalMs);
}

void StateAndPresetManager::detachComponent (PresetBarInterface* bar)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::ScopedLock scope (presetLock);

    if (component != bar)
        return;

    component = nullptr;
    componentAttached = false;
    stopTimer();
}

PresetBarInterface* StateAndPresetManager::getComponent() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return component;
}

void StateAndPresetManager::withComponent (std::function<void (PresetBarInterface&)> action)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (component != nullptr)
            action (*component);
        return;
    }

    if (! componentAttached)
        return;

    juce::MessageManager::callAsync ([weakLink = std::weak_ptr<Link> (link), action = std::move (action)]
    {
        const auto alive = weakLink.lock();
        if (alive == nullptr)
            return;

        const juce::ScopedLock scope (alive->lock);
        if (alive->manager != nullptr && alive->manager->component != nullptr)
            action (*alive->manager->component);
    });
}

//==============================================================================
juce::String StateAndPresetManager::getPresetName() const
{
    const juce::SpinLock::ScopedLockType scope (nameLock);
    return storedPresetName;
}

juce::String StateAndPresetManager::getCurrentPresetName() const
{
    // The mark is shown from the flag, so the name and its mark never disagree
    // whichever thread set the flag.
    return modified ? getPresetName() + "*" : getPresetName();
}

void StateAndPresetManager::setPresetName (const juce::String& name)
{
    juce::String previous (name);
    {
        const juce::SpinLock::ScopedLockType scope (nameLock);
        storedPresetName.swapWith (previous);
    }
}

//==============================================================================
void StateAndPresetManager::getState (juce::MemoryBlock& destination, bool isHostState)
{
    createState (destination, isHostState, getPresetName());
}

void StateAndPresetManager::createState (juce::MemoryBlock& destination, bool isHostState, const juce::String& name)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock scope (stateLock);
        copy = tree.copyState();
    }

    copy.setProperty (StateKeys::presetName, name, nullptr);

    if (! isHostState)
        for (int i = copy.getNumChildren(); --i >= 0;)
            if (saveExclusions.contains (copy.getChild (i)[StateKeys::id].toString()))
                copy.removeChild (i, nullptr);

    auto xml = copy.createXml();

    if (xml != nullptr && isHostState)
    {
        xml->setAttribute (StateKeys::lastUIWidth, uiWidth.load());
        xml->setAttribute (StateKeys::lastUIHeight, uiHeight.load());
        xml->setAttribute (StateKeys::presetWasModified, modified ? 1 : 0);
        xml->setAttribute (StateKeys::firstLoadProTools, firstLoadProTools ? 1 : 0);
    }

    beforeStateWrite (xml);

    if (xml != nullptr)
        BinaryXmlContainer::write (*xml, destination);
    else
        destination.reset();
}

void StateAndPresetManager::setState (const void* data, int sizeInBytes, bool isHostState)
{
    applyState (BinaryXmlContainer::read (data, sizeInBytes), isHostState);
}

bool StateAndPresetManager::isStateElement (const juce::XmlElement& xml) const
{
    return xml.getTagName().equalsIgnoreCase (tree.state.getType().toString());
}

void StateAndPresetManager::applyState (std::unique_ptr<juce::XmlElement> xml, bool isHostState)
{
    if (xml != nullptr)
    {
        // A preset-form state may save a preset: the preset lock comes first.
        std::unique_ptr<juce::ScopedLock> presetScope;
        if (! isHostState)
            presetScope = std::make_unique<juce::ScopedLock> (presetLock);

        loadingHostState = isHostState;
        const juce::ScopedLock scope (stateLock);

        if (isStateElement (*xml))
        {
            loadingPreset = ! isHostState;
            const auto storedName = xml->getStringAttribute (StateKeys::presetName.toString());
            afterStateRead (xml);

            if (xml != nullptr)
            {
                if (isHostState)
                    applyHostFields (*xml, storedName);
                else
                    withComponent ([this] (PresetBarInterface& bar)
                    {
                        bar.presetLoading (! isFactoryPreset (getPresetName()));
                    });

                applyParameterValues (juce::ValueTree::fromXml (*xml), isHostState);

                if (! isHostState)
                    registerStoredPresetName (storedName);

                if (hostType().isFruityLoops())
                    withComponent ([this] (PresetBarInterface& bar)
                    {
                        bar.showName (getCurrentPresetName());
                    });
            }
        }
    }

    finishStateChange();
}

void StateAndPresetManager::finishStateChange()
{
    loadingHostState = false;
    loadingPreset = false;

    withComponent ([] (PresetBarInterface& bar) { bar.stateChangeFinished(); });
}

void StateAndPresetManager::applyHostFields (const juce::XmlElement& xml, const juce::String& storedName)
{
    const auto size = [&xml] (const juce::String& key, int fallback)
    {
        return NumberText::toInt (xml.getStringAttribute (key), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()).value_or (fallback);
    };

    uiWidth = size (StateKeys::lastUIWidth, defaultUiWidth);
    uiHeight = size (StateKeys::lastUIHeight, defaultUiHeight);
    modified = xml.getBoolAttribute (StateKeys::presetWasModified, true);
    firstLoadProTools = xml.getBoolAttribute (StateKeys::firstLoadProTools, true);
    setPresetName (storedName.isEmpty() ? defaultPresetName : storedName);
}

void StateAndPresetManager::applyParameterValues (const juce::ValueTree& loaded, bool isHostState)
{
    for (const auto& child : tree.state)
    {
        const auto id = child[StateKeys::id].toString();

        if (! isHostState && loadExclusions.contains (id))
            continue;

        const auto source = loaded.getChildWithProperty (StateKeys::id, id);
        if (! source.isValid() || ! source.hasProperty (StateKeys::value))
            continue;

        // Read without JUCE's number conversion, which overflows on huge exponents.
        const auto value = NumberText::toDouble (source[StateKeys::value]);
        auto* parameter = tree.getParameter (id);
        if (parameter == nullptr || ! value)
            continue;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) *value));
        parameter->endChangeGesture();
    }
}

void StateAndPresetManager::registerStoredPresetName (const juce::String& storedName)
{
    // A preset file whose stored name differs from its file name is also kept
    // under the stored name, holding the values just loaded. An unusable stored
    // name, or one whose file exists outside the list, is left alone.
    if (storedName.isEmpty() || getCurrentPresetName() == defaultPresetName)
        return;

    savePresetUnderLock (storedName, true, false);
}

//==============================================================================
bool StateAndPresetManager::isFactoryPreset (const juce::String& name) const
{
    return factoryPresetNames.contains (name.upToLastOccurrenceOf ("*", false, false))
        || getCurrentPresetName() == defaultPresetName;
}

juce::Result StateAndPresetManager::loadPreset (const juce::String& name)
{
    const juce::ScopedLock scope (presetLock);

    if (factoryPresetNames.contains (name))
    {
        modified = false;
        setPresetName (name);
        loadEmbeddedPreset (name);
        return juce::Result::ok();
    }

    juce::File file;
    {
        const juce::ScopedLock shared (SharedPresetList::getInstance().getLock());
        const auto* preset = findPreset (name);
        if (preset == nullptr)
            return juce::Result::fail ("There is no preset named \"" + name + "\".");
        file = preset->file;
    }

    const auto cannotLoad = [this, &name] (const juce::String& reason)
    {
        // The bar may have stepped its menu already: it shows what is still loaded.
        finishStateChange();
        return juce::Result::fail ("The preset \"" + name + "\" could not be loaded. " + reason);
    };

    juce::MemoryBlock data;
    const auto read = BoundedFileReader::read (file, BinaryXmlContainer::maximumBytes, data);
    if (read.failed())
        return cannotLoad (read.getErrorMessage());

    auto parsed = BinaryXmlContainer::readChecked (data.getData(), data.getSize());
    if (parsed.element == nullptr)
        return cannotLoad (parsed.result.getErrorMessage());

    if (! isStateElement (*parsed.element))
        return cannotLoad ("It is not a Kestrovan preset.");

    setPresetName (name);
    modified = false;

    const bool wasSuppressing = suppressChangeTracking.exchange (true);
    applyState (std::move (parsed.element), false);
    suppressChangeTracking = wasSuppressing;
    return juce::Result::ok();
}

juce::Result StateAndPresetManager::savePreset (const juce::String& name, bool onlyIfNew)
{
    const juce::ScopedLock scope (presetLock);
    return savePresetUnderLock (name, onlyIfNew, true);
}

juce::Result StateAndPresetManager::savePresetAs (const juce::String& name)
{
    const juce::ScopedLock scope (presetLock);

    const auto validity = checkNameToSave (name);
    if (validity.failed())
        return validity;

    const bool wasModified = modified;
    const bool wasSuppressing = suppressChangeTracking.exchange (true);
    modified = false;

    const auto result = savePresetUnderLock (name, false, true);
    if (result.failed())
        modified = wasModified;

    suppressChangeTracking = wasSuppressing;
    return result;
}

juce::Result StateAndPresetManager::checkNameToSave (const juce::String& name) const
{
    // A listed preset's file is in the folder already: it can always be saved
    // again under its own name, whatever the name holds.
    {
        const juce::ScopedLock shared (SharedPresetList::getInstance().getLock());
        if (findPreset (name) != nullptr)
            return juce::Result::ok();
    }

    return PresetFileName::validate (name);
}

juce::Result StateAndPresetManager::savePresetUnderLock (const juce::String& name, bool onlyIfNew,
                                                         bool mayOverwriteUnlisted)
{
    if (modified)
        return juce::Result::fail ("The preset was not saved: it is marked modified.");

    const auto validity = checkNameToSave (name);
    if (validity.failed())
        return validity;

    auto& shared = SharedPresetList::getInstance();
    juce::File file;
    bool listed = false;
    {
        const juce::ScopedLock sharedScope (shared.getLock());
        if (const auto* preset = findPreset (name))
        {
            listed = true;
            file = preset->file;
        }
    }

    if (listed && onlyIfNew)
    {
        setPresetName (name);
        return juce::Result::ok();
    }

    if (! listed)
    {
        const auto folder = SharedPresetList::getPresetsFolder();
        const auto resolved = PresetFileName::resolve (folder, name, file);
        if (resolved.failed())
            return resolved;

        if (file.isDirectory() || (file.exists() && ! mayOverwriteUnlisted))
            return juce::Result::fail ("A file named \"" + file.getFileName()
                                       + "\" that is not in the preset list is already in the presets folder.");

        // A folder that cannot be made is the reason, not the missing file after it.
        if (const auto made = folder.createDirectory(); made.failed())
            return juce::Result::fail (FailureMessage::make (made.getErrorMessage(), "could not create the presets folder", folder));
    }

    juce::MemoryBlock state;
    createState (state, false, name);

    const auto written = AtomicFileWriter::write (file, state);
    if (written.failed())
        return written; // the reason first, then the preset's file

    setPresetName (name);

    if (! listed)
    {
        const juce::ScopedLock sharedScope (shared.getLock());
        if (! shared.contains (file))
            shared.append (file);
        rebuildPresetListUnderSharedLock();
    }

    return juce::Result::ok();
}

juce::Result StateAndPresetManager::deleteCurrentPreset()
{
    return deleteCurrentPreset (getPresetName());
}

juce::Result StateAndPresetManager::deleteCurrentPreset (const juce::String& confirmedName)
{
    const juce::ScopedLock scope (presetLock);

    if (modified)
        return juce::Result::fail ("The preset has unsaved changes: save it or load it again before deleting it.");

    const auto name = getPresetName();

    // Only the file the user saw and confirmed goes, never another one.
    if (confirmedName != name)
        return juce::Result::fail ("\"" + confirmedName + "\" is not the loaded preset (\"" + name
                                   + "\" is): nothing was deleted.");
    auto& shared = SharedPresetList::getInstance();
    juce::File file;
    {
        const juce::ScopedLock sharedScope (shared.getLock());
        const auto* preset = findPreset (name);
        if (preset == nullptr)
            return juce::Result::fail ("\"" + name + "\" is not a saved preset.");
        file = preset->file;
    }

    if (isFactoryPreset (name))
        return juce::Result::fail ("The default preset cannot be deleted.");

    if (! file.deleteFile())
        return juce::Result::fail ("The preset \"" + name + "\" could not be deleted.");

    {
        const juce::ScopedLock sharedScope (shared.getLock());
        shared.removeAll (file);
        rebuildPresetListUnderSharedLock();
    }

    setPresetName (defaultPresetName);
    withComponent ([] (PresetBarInterface& bar) { bar.clearShownName(); });
    return juce::Result::ok();
}

//==============================================================================
const StateAndPresetManager::Preset* StateAndPresetManager::findPreset (const juce::String& name) const
{
    for (const auto& preset : presets)
        if (preset.name == name)
            return &preset;

    return nullptr;
}

juce::StringArray StateAndPresetManager::getPresetNames() const
{
    const juce::ScopedLock shared (SharedPresetList::getInstance().getLock());
    juce::StringArray names;
    for (const auto& preset : presets)
        names.add (preset.name);
    return names;
}

juce::Array<StateAndPresetManager::Preset> StateAndPresetManager::getPresets() const
{
    const juce::ScopedLock shared (SharedPresetList::getInstance().getLock());
    return presets;
}

void StateAndPresetManager::refreshPresetList()
{
    beforePresetScan();
    const auto scan = SharedPresetList::scanPresetsFolder();

    auto& shared = SharedPresetList::getInstance();
    auto& registry = PresetManagerRegistry::getInstance();
    const juce::ScopedLock sharedScope (shared.getLock());

    if (shared.replaceIfDifferent (scan))
        for (auto* manager : registry.getManagers())
            manager->rebuildPresetListUnderSharedLock();

    registry.add (this);
    rebuildPresetListUnderSharedLock();
}

void StateAndPresetManager::rebuildPresetList()
{
    const juce::ScopedLock shared (SharedPresetList::getInstance().getLock());
    rebuildPresetListUnderSharedLock();
}

void StateAndPresetManager::rebuildPresetListUnderSharedLock()
{
    presets.clearQuick();
    for (const auto& file : SharedPresetList::getInstance().getFiles())
        presets.add ({ file.getFileNameWithoutExtension(), file });

    withComponent ([] (PresetBarInterface& bar) { bar.refreshList(); });
}

//==============================================================================
void StateAndPresetManager::loadInitialState()
{
    loadDefaultState();
}

void StateAndPresetManager::refreshComponent()
{
    withComponent ([] (PresetBarInterface& bar) { bar.refreshList(); });
}

void StateAndPresetManager::selectPresetByName (const juce::String& name)
{
    if (! componentAttached)
        return;

    const juce::SpinLock::ScopedTryLockType pending (pendingNameLock);
    if (! pending.isLocked())
        return;

    pendingPresetName = name;
    presetNamePending = true;
}

void StateAndPresetManager::switchPreset (bool next)
{
    if (componentAttached)
        pendingPresetSteps += next ? 1 : -1;
}
