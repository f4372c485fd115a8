#include "MidiMapManager.h"

#include "AtomicFileWriter.h"
#include "CheckedXmlParser.h"
#include "FailureMessage.h"
#include "PluginParameters.h"
#include "UserDocumentsFolder.h"

#include <algorithm>
#include <utility>

struct MidiMapManager::Snapshot
{
    struct Entry
    {
        std::uint32_t code;
        MappedTarget target;
    };

    std::vector<Entry> entries; // sorted by code

    const MappedTarget* find (MidiKey key) const noexcept
    {
        const auto code = key.code();
        const auto found = std::lower_bound (entries.begin(), entries.end(), code,
                                             [] (const Entry& entry, std::uint32_t c) { return entry.code < c; });
        return found != entries.end() && found->code == code ? &found->target : nullptr;
    }
};

namespace
{
    const juce::String productName { JucePlugin_Name };
    const juce::String makerName { JucePlugin_Manufacturer };
    const juce::String mapFileName { "MidiMap.xml" };
    const juce::String rootTagSuffix { "_MidiMap" };

    const juce::String presetNameBlank { "-_-" };
    const juce::String fixedValueMarker { "_value_" };

    /** Attribute names in this form hold a target that is not a plain name. */
    const juce::String escapedNamePrefix { "escaped." };

    bool isAsciiLetter (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isAsciiDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

    /** Characters kept as they are inside an escaped name; '.' starts an escape. */
    bool isKeptWhenEscaped (juce::juce_wchar c) { return isAsciiLetter (c) || isAsciiDigit (c) || c == '_' || c == '-'; }

    /** A name that every XML reader takes as an attribute name, JUCE's and
        expat's alike: ASCII only, starting with a letter, "_" or ":", then
        letters, digits, "_", ":", "-" and ".". */
    bool isPlainXmlName (const juce::String& name)
    {
        if (name.isEmpty())
            return false;

        auto p = name.getCharPointer();
        const auto first = p.getAndAdvance();
        if (! (isAsciiLetter (first) || first == '_' || first == ':'))
            return false;

        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();
            if (! (isKeptWhenEscaped (c) || c == '.' || c == ':'))
                return false;
        }
        return true;
    }

    int hexDigitValue (char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    /** The integer a fixed-value target ends with: an optional sign and the
        digits that follow it; 0 when there are none. */
    int parseLeadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();
        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        juce::int64 value = 0;
        while (isAsciiDigit (*p))
        {
            value = juce::jmin ((juce::int64) std::numeric_limits<int>::max(), value * 10 + (p.getAndAdvance() - '0'));
        }
        return (int) (negative ? -value : value);
    }
}

//==============================================================================
MidiMapManager::MappedTarget MidiMapManager::MappedTarget::fromTarget (const juce::String& target)
{
    MappedTarget mapped;
    mapped.target = target;

    if (target == MidiCommands::switchPresetPrevious)
    {
        mapped.command = Command::switchPresetPrevious;
    }
    else if (target == MidiCommands::switchPresetNext)
    {
        mapped.command = Command::switchPresetNext;
    }
    else if (target.startsWith (MidiCommands::setPresetPrefix))
    {
        mapped.command = Command::selectPreset;
        mapped.presetName = target.fromFirstOccurrenceOf (MidiCommands::setPresetPrefix, false, false)
                                .replace (presetNameBlank, " ");
    }
    else if (target.contains (fixedValueMarker))
    {
        mapped.command = Command::fixedValue;
        mapped.parameterId = target.upToFirstOccurrenceOf (fixedValueMarker, false, false);
        mapped.fixedValue = parseLeadingInteger (target.fromLastOccurrenceOf (fixedValueMarker, false, false));
    }

    return mapped;
}

//==============================================================================
MidiMapManager::SnapshotReader::SnapshotReader (const MidiMapManager& m) noexcept
    : map (m)
{
    // Announce the reader before taking the pointer: a writer that then sees no
    // readers knows that every later reader takes the newer snapshot.
    map.activeReaders.fetch_add (1, std::memory_order_seq_cst);
    snapshot = map.currentSnapshot.load (std::memory_order_seq_cst);
}

MidiMapManager::SnapshotReader::~SnapshotReader() noexcept
{
    map.activeReaders.fetch_sub (1, std::memory_order_seq_cst);
}

const MidiMapManager::MappedTarget* MidiMapManager::SnapshotReader::findTarget (MidiKey key) const noexcept
{
    return snapshot != nullptr ? snapshot->find (key) : nullptr;
}

//==============================================================================
MidiMapManager::MidiMapManager()
    : mapFolder (getMapFolder()),
      mapFile (mapFolder.getChildFile (mapFileName))
{
    initialiseMapFile();
    loadMappings();
    publishSnapshot();
}

MidiMapManager::~MidiMapManager()
{
    // Readers live inside the processors that own this map, so none is left.
    jassert (activeReaders.load() == 0);
    currentSnapshot.store (nullptr);
}

std::shared_ptr<MidiMapManager> MidiMapManager::getSharedInstance()
{
    static juce::SpinLock lock;
    static std::weak_ptr<MidiMapManager> current;

    const juce::SpinLock::ScopedLockType scopedLock (lock);

    auto instance = current.lock();
    if (instance == nullptr)
    {
        instance = std::make_shared<MidiMapManager>();
        current = instance;
    }
    return instance;
}

juce::File MidiMapManager::getMapFolder()
{
    return UserDocumentsFolder::get().getChildFile (makerName).getChildFile (productName);
}

void MidiMapManager::initialiseMapFile()
{
    // A map that cannot be made says why (a read-only or full folder), not
    // that the file it could not make was missing afterwards.
    auto made = juce::Result::ok();

    if (! mapFolder.isDirectory())
        if (const auto folderMade = mapFolder.createDirectory(); folderMade.failed())
            made = juce::Result::fail (FailureMessage::make (folderMade.getErrorMessage(), "could not create the MIDI map's folder", mapFolder));

    if (made.wasOk() && ! mapFile.exists())
        made = AtomicFileWriter::write (mapFile, juce::XmlElement (productName + rootTagSuffix).toString());

    if (made.failed())
    {
        hasError = true;
        fileErrorMessage = made.getErrorMessage() + " MIDI assignments are not saved.";
        juce::Logger::writeToLog (fileErrorMessage);
        return;
    }

    auto parsed = CheckedXmlParser::parseFile (mapFile);
    mapXml = std::move (parsed.element);
    hasError = (mapXml == nullptr);

    if (hasError)
    {
        // Reported, and never written: the user's own map stays as it is.
        fileErrorMessage = FailureMessage::make (parsed.result.getErrorMessage(), "the MIDI map could not be read from", mapFile)
                           + " MIDI assignments are not saved until it is repaired or removed.";
        juce::Logger::writeToLog (fileErrorMessage);
    }
}

void MidiMapManager::loadMappings()
{
    if (! mapFile.existsAsFile())
        hasError = true;

    if (hasError)
        return;

    for (int i = 0; i < mapXml->getNumAttributes(); ++i)
    {
        const auto target = attributeNameToTarget (mapXml->getAttributeName (i));
        const auto key = mapXml->getAttributeValue (i);

        // A target keeps one key: of two spellings of one target, the later counts.
        const auto previous = targetToKey.find (target);
        if (previous != targetToKey.end() && previous->second.isNotEmpty())
        {
            const auto previousKey = keyToTarget.find (previous->second);
            if (previousKey != keyToTarget.end() && previousKey->second == target)
                previousKey->second = {};
        }

        targetToKey[target] = key;
        if (key.isNotEmpty())
            keyToTarget[key] = target;
    }
}

juce::String MidiMapManager::getMidiKeyForTarget (const juce::String& target) const
{
    const auto found = targetToKey.find (target);
    if (found == targetToKey.end() || found->second.isEmpty())
        return noKeyText;
    return found->second;
}

juce::String MidiMapManager::findTarget (const juce::String& key) const
{
    const auto midiKey = MidiKey::fromString (key);
    if (! midiKey.has_value())
        return {};

    const SnapshotReader reader (*this);
    if (const auto* mapped = reader.findTarget (*midiKey))
        return mapped->target;
    return {};
}

void MidiMapManager::saveMapping (const juce::String& target, const juce::String& key)
{
    if (hasError || target.isEmpty())
        return;

    setAttribute (target, key);
    writeMapFile();
}

void MidiMapManager::clearMappingOfKey (const juce::String& key, const juce::String& target)
{
    keyToTarget[key] = {};

    if (target.isEmpty())
        return;

    targetToKey[target] = {};
    setAttribute (target, {});
    showKeyOnMenu (target, noKeyText);
}

void MidiMapManager::removeConflictingMappings (const juce::String& key)
{
    if (clearConflictingMappings (key))
    {
        writeMapFile();
        publishSnapshot();
    }
}

bool MidiMapManager::clearConflictingMappings (const juce::String& key)
{
    std::vector<std::pair<juce::String, juce::String>> conflicts;
    const auto addWhenMapped = [&] (const juce::String& candidate)
    {
        const auto found = keyToTarget.find (candidate);
        if (found != keyToTarget.end() && found->second.isNotEmpty())
            conflicts.emplace_back (found->first, found->second);
    };

    if (key.containsChar ('_'))
    {
        addWhenMapped (key);
        addWhenMapped (key.upToFirstOccurrenceOf ("_", false, false));
    }
    else
    {
        const auto valuedPrefix = key + "_";
        for (const auto& [candidate, target] : keyToTarget)
            if (target.isNotEmpty() && (candidate == key || candidate.startsWith (valuedPrefix)))
                conflicts.emplace_back (candidate, target);
    }

    for (const auto& [conflictingKey, target] : conflicts)
        clearMappingOfKey (conflictingKey, target);

    return ! conflicts.empty();
}

void MidiMapManager::recordLearnedMapping (const juce::String& key, const juce::String& target)
{
    if (key.isEmpty() || target.isEmpty())
        return;

    // One file write and one snapshot for the whole change, so the audio thread
    // never sees the conflicts gone but the new mapping missing.
    clearConflictingMappings (key);

    const auto previousKey = targetToKey.find (target);
    if (previousKey != targetToKey.end() && previousKey->second.isNotEmpty() && previousKey->second != key)
    {
        const auto previousTarget = keyToTarget.find (previousKey->second);
        if (previousTarget != keyToTarget.end() && previousTarget->second == target)
            previousTarget->second = {};
    }

    keyToTarget[key] = target;
    targetToKey[target] = key;
    saveMapping (target, key);
    publishSnapshot();
}

void MidiMapManager::clearTarget (const juce::String& target)
{
    const auto found = targetToKey.find (target);
    if (found != targetToKey.end() && found->second.isNotEmpty())
    {
        // Only when the key still drives this target: after a file that gave
        // one key to two targets, the key belongs to the later one.
        const auto key = keyToTarget.find (found->second);
        if (key != keyToTarget.end() && key->second == target)
            key->second = {};
    }

    if (target.isNotEmpty())
        targetToKey[target] = {};

    saveMapping (target, {});
    publishSnapshot();
    showKeyOnMenu (target, noKeyText);
}

void MidiMapManager::registerMidiMenu (const juce::String& target, juce::Component* menu)
{
    // A menu shows one target's key: registered under a new target (the current
    // preset's menu, at every preset change), it no longer shows its earlier one.
    for (auto entry = midiMenus.begin(); entry != midiMenus.end();)
    {
        if (entry->first != target && entry->second.getComponent() == menu)
            entry = midiMenus.erase (entry);
        else
            ++entry;
    }

    midiMenus[target] = menu;
}

void MidiMapManager::showKeyOnMenu (const juce::String& target, const juce::String& text)
{
    const auto found = midiMenus.find (target);
    if (found == midiMenus.end())
        return;

    auto* menu = found->second.getComponent();
    if (menu == nullptr)
        return;

    const juce::MessageManagerLock messageManagerLock;
    for (auto* child : menu->getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setText (text, juce::dontSendNotification);
            return;
        }
    }
}

void MidiMapManager::setAttribute (const juce::String& target, const juce::String& key)
{
    if (mapXml == nullptr)
        return;

    const auto name = targetToAttributeName (target);

    int spellings = 0;
    for (int i = 0; i < mapXml->getNumAttributes(); ++i)
        if (attributeNameToTarget (mapXml->getAttributeName (i)) == target)
            ++spellings;

    if (spellings == 0 || (spellings == 1 && mapXml->hasAttribute (name)))
    {
        mapXml->setAttribute (juce::Identifier (name), key);
        return;
    }

    // The target is in the file under another spelling (an earlier escaped
    // form) or more than once: one attribute takes the place of the first, so
    // that no other copy can bring an old key back after a restart.
    std::vector<std::pair<juce::String, juce::String>> attributes;
    bool placed = false;
    for (int i = 0; i < mapXml->getNumAttributes(); ++i)
    {
        const auto existing = mapXml->getAttributeName (i);
        if (attributeNameToTarget (existing) != target)
            attributes.emplace_back (existing, mapXml->getAttributeValue (i));
        else if (! std::exchange (placed, true))
            attributes.emplace_back (name, key);
    }

    mapXml->removeAllAttributes();
    for (const auto& [attributeName, value] : attributes)
        mapXml->setAttribute (juce::Identifier (attributeName), value);
}

void MidiMapManager::writeMapFile()
{
    // An unreadable file is left alone, so nothing the user had is lost.
    if (hasError || mapXml == nullptr)
        return;

    AtomicFileWriter::write (mapFile, mapXml->toString());
}

//==============================================================================
void MidiMapManager::publishSnapshot()
{
    auto snapshot = std::make_unique<Snapshot>();
    for (const auto& [key, target] : keyToTarget)
    {
        if (target.isEmpty())
            continue;

        // Keys the program never produces cannot match a message.
        if (const auto midiKey = MidiKey::fromString (key))
            snapshot->entries.push_back ({ midiKey->code(), MappedTarget::fromTarget (target) });
    }

    std::sort (snapshot->entries.begin(), snapshot->entries.end(),
               [] (const Snapshot::Entry& a, const Snapshot::Entry& b) { return a.code < b.code; });

    currentSnapshot.store (snapshot.get(), std::memory_order_seq_cst);

    if (ownedSnapshot != nullptr)
        retiredSnapshots.push_back (std::move (ownedSnapshot));
    ownedSnapshot = std::move (snapshot);

    freeRetiredSnapshots();
}

void MidiMapManager::freeRetiredSnapshots()
{
    // With no reader active after the new snapshot went out, no reader can hold
    // an older one: later readers take the new pointer. Otherwise they wait for
    // the next change or the end of this map.
    if (activeReaders.load (std::memory_order_seq_cst) == 0)
        retiredSnapshots.clear();
}

//==============================================================================
juce::String MidiMapManager::targetToAttributeName (const juce::String& target)
{
    if (isPlainXmlName (target) && ! target.startsWith (escapedNamePrefix))
        return target;

    juce::String name (escapedNamePrefix);
    const auto* bytes = target.toRawUTF8();
    for (size_t i = 0; i < target.getNumBytesAsUTF8(); ++i)
    {
        const auto byte = (unsigned char) bytes[i];
        if (byte < 0x80 && isKeptWhenEscaped ((juce::juce_wchar) byte))
            name << (char) byte;
        else
            name << "." << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }
    return name;
}

juce::String MidiMapManager::attributeNameToTarget (const juce::String& attributeName)
{
    if (! attributeName.startsWith (escapedNamePrefix))
        return attributeName;

    const auto body = attributeName.substring (escapedNamePrefix.length()).toStdString();
    std::string bytes;
    for (size_t i = 0; i < body.size(); ++i)
    {
        if (body[i] != '.')
        {
            bytes.push_back (body[i]);
            continue;
        }

        if (i + 2 >= body.size())
            return attributeName;

        const auto high = hexDigitValue (body[i + 1]);
        const auto low = hexDigitValue (body[i + 2]);
        if (high < 0 || low < 0)
            return attributeName;

        bytes.push_back ((char) (high * 16 + low));
        i += 2;
    }

    if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
        return attributeName;

    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
