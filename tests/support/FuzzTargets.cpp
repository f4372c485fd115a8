#include "support/FuzzTargets.h"

#include "AtomicFileWriter.h"
#include "BinaryXmlContainer.h"
#include "CheckedXmlParser.h"
#include "FolderListing.h"
#include "IntegerSettingsFile.h"
#include "MidiMapManager.h"
#include "Processor.h"
#include "SharedPresetList.h"
#include "VontraStandaloneFilterApp.h"
#include "WebsiteNews.h"
#include "support/TemporaryHome.h"
#include "support/Vst3Component.h"
#include "support/WrapperTypeScope.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    /** Whether the file holds exactly these bytes (JUCE's own comparison of
        two empty blocks hands memcmp null pointers). */
    bool holds (const juce::File& file, const void* data, size_t size)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        return content.getSize() == size && (size == 0 || std::memcmp (content.getData(), data, size) == 0);
    }

    /** Reports go to the log: quiet while a target runs thousands of inputs. */
    class QuietLog
    {
    public:
        QuietLog() { juce::Logger::setCurrentLogger (&silent); }
        ~QuietLog() { juce::Logger::setCurrentLogger (nullptr); }

    private:
        struct Silent : juce::Logger
        {
            void logMessage (const juce::String&) override {}
        } silent;
    };

    void writeFile (const juce::File& file, const void* data, size_t size)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data, size);
    }

    std::vector<float> parameterValues (juce::AudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    bool isState (const void* data, size_t size)
    {
        const auto parsed = BinaryXmlContainer::readChecked (data, size);
        return parsed.element != nullptr && parsed.element->getTagName().equalsIgnoreCase ("PARAMETERS");
    }

    /** A target with a HOME of its own and a quiet log. */
    class TargetAtHome : public FuzzTarget
    {
    protected:
        QuietLog quiet;
        TemporaryHome home;
    };

    //==============================================================================
    /** A host restoring a plug-in's state, then saving it again. */
    class StateBlobTarget : public TargetAtHome
    {
    public:
        juce::String run (const void* data, size_t size) override
        {
            const auto before = parameterValues (*processor);
            processor->setStateInformation (data, (int) size);

            if (! isState (data, size) && parameterValues (*processor) != before)
                return "a state that failed the check changed parameters";

            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
            if (! isState (saved.getData(), saved.getSize()))
                return "the state saved after this one cannot be read back";

            return {};
        }

    private:
        WrapperTypeScope wrapper { juce::AudioProcessor::wrapperType_VST3 };
        std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    };

    //==============================================================================
    /** A preset file in the folder, selected in the preset menu. */
    class PresetFileTarget : public TargetAtHome
    {
    public:
        PresetFileTarget()
        {
            // What the processor made at its start (the MIDI map, the settings) is all that may lie outside.
            for (const auto& entry : juce::RangedDirectoryIterator (home.getHome(), true, "*", juce::File::findFiles))
                filesAtStart.insert (entry.getFile().getFullPathName());
        }

        juce::String run (const void* data, size_t size) override
        {
            // Loading may keep the preset under the name stored in it: start from a folder of one file.
            const auto folder = SharedPresetList::getPresetsFolder();
            folder.deleteRecursively();
            writeFile (file, data, size);
            auto& manager = processor->presetManager;
            manager.refreshPresetList();

            const auto before = parameterValues (*processor);
            const auto loaded = manager.loadPreset ("Fuzzed");

            if (loaded.failed() && parameterValues (*processor) != before)
                return "a preset that failed to load changed parameters";

            if (loaded.wasOk() != isState (data, size))
                return "a preset loaded that is no state, or the other way round: " + loaded.getErrorMessage();

            if (! holds (file, data, size))
                return "loading changed the preset file";

            // Whatever the file held, saving stays inside the folder.
            for (const auto& entry : juce::RangedDirectoryIterator (home.getHome(), true, "*", juce::File::findFiles))
                if (! entry.getFile().isAChildOf (folder) && filesAtStart.count (entry.getFile().getFullPathName()) == 0)
                    return "a file appeared outside the presets folder: " + entry.getFile().getFullPathName();

            return {};
        }

    private:
        WrapperTypeScope wrapper { juce::AudioProcessor::wrapperType_VST3 };
        std::unique_ptr<Processor> processor = std::make_unique<Processor>();
        juce::File file = SharedPresetList::getPresetsFolder().getChildFile ("Fuzzed.xml");
        std::set<juce::String> filesAtStart;
    };

    //==============================================================================
    /** MidiMap.xml read at start, then a mapping learned and one cleared. */
    class MidiMapTarget : public TargetAtHome
    {
    public:
        juce::String run (const void* data, size_t size) override
        {
            const auto file = MidiMapManager::getMapFolder().getChildFile ("MidiMap.xml");
            writeFile (file, data, size);

            bool failedToRead = false;
            {
                MidiMapManager map;
                failedToRead = map.hasFileError();
                map.recordLearnedMapping ("C7", "input-gain");
                map.recordLearnedMapping ("P1", "set_preset_Riff:Lead");
                map.clearTarget ("set_preset_Riff:Lead");
            }

            if (failedToRead)
                return holds (file, data, size) ? juce::String() : "a map that failed was written";

            const auto written = CheckedXmlParser::parseFile (file);
            if (written.element == nullptr)
                return "the map written cannot be read back: " + written.result.getErrorMessage();

            std::set<juce::String> targets;
            for (int i = 0; i < written.element->getNumAttributes(); ++i)
                if (! targets.insert (MidiMapManager::attributeNameToTarget (written.element->getAttributeName (i))).second)
                    return "a target is stored twice: " + written.element->getAttributeName (i);

            return {};
        }

    };

    //==============================================================================
    /** Settings.xml read at start, then a setting stored. */
    class SettingsFileTarget : public TargetAtHome
    {
    public:
        juce::String run (const void* data, size_t size) override
        {
            const auto file = home.getConfig().getChildFile ("Vontra DSP").getChildFile ("Settings.xml");
            writeFile (file, data, size);

            IntegerSettingsFile settings (file, "Data");
            settings.getIntValue ("last_news_checked");
            settings.setIntValue ("last_news_checked", 7);

            if (settings.hasLoadFailed())
                return holds (file, data, size) ? juce::String() : "a settings file that failed was written";

            const auto written = CheckedXmlParser::parseFile (file);
            if (written.element == nullptr || written.element->getIntAttribute ("last_news_checked") != 7)
                return "the settings written cannot be read back: " + written.result.getErrorMessage();

            return {};
        }

    };

    //==============================================================================
    /** The standalone program's start on its properties file, and its save at the end. */
    class StandaloneSettingsTarget : public TargetAtHome
    {
    public:
        juce::String run (const void* data, size_t size) override
        {
            const auto file = juce::VontraStandaloneFilterApp::getPropertiesOptions().getDefaultFile();
            const auto setAside = file.getSiblingFile (file.getFileName() + ".unreadable");
            setAside.deleteFile();
            writeFile (file, data, size);

            const auto accepted = size == 0 || CheckedXmlParser::check (data, size).wasOk();
            {
                juce::VontraStandaloneFilterApp app;
                auto* settings = app.getUserSettings();

                // What the plug-in holder reads from it at start.
                CheckedXmlParser::parse (settings->getValue ("audioSetup"));
                settings->getIntValue ("windowX", -100);
                settings->setValue ("windowY", 5);
                app.getUserSettings()->saveIfNeeded();
            }

            if (! accepted && ! holds (setAside, data, size))
                return "a settings file that failed the check was not set aside as it was";

            if (CheckedXmlParser::checkFile (file).failed())
                return "the settings saved cannot be read at the next start";

            return {};
        }

    private:
        WrapperTypeScope undefined { juce::AudioProcessor::wrapperType_Undefined };
    };
}

namespace
{
    //==============================================================================
    /** A news worker reading a reply: the check, JUCE's parser, then the choice
        of the item to show and the versions to store. */
    class NewsReplyTarget : public FuzzTarget
    {
    public:
        juce::String run (const void* data, size_t size) override
        {
            const auto document = WebsiteNews::parseReply (data, size);
            if (! document.has_value())
                return {};

            if (depthOf (*document) > WebsiteNews::maximumNesting)
                return "a reply nested deeper than the limit reached the parser";

            for (const auto stored : { 0, 3, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
                juce::ignoreUnused (WebsiteNews::chooseNewsItem (*document, stored, stored, stored));
            juce::ignoreUnused (WebsiteNews::readVersions (*document));
            return {};
        }

    private:
        /** Without recursion, so that it cannot overflow the stack itself. */
        static int depthOf (const juce::var& root)
        {
            int deepest = 0;
            std::vector<std::pair<juce::var, int>> pending { { root, 1 } };
            while (! pending.empty())
            {
                const auto [value, depth] = pending.back();
                pending.pop_back();

                if (const auto* array = value.getArray())
                {
                    deepest = juce::jmax (deepest, depth);
                    for (const auto& element : *array)
                        pending.emplace_back (element, depth + 1);
                }
                else if (auto* object = value.getDynamicObject())
                {
                    deepest = juce::jmax (deepest, depth);
                    for (const auto& property : object->getProperties())
                        pending.emplace_back (property.value, depth + 1);
                }
            }
            return deepest;
        }
    };
}

namespace
{
    //==============================================================================
    /** The built VST3 module, loaded through JUCE's VST3 hosting as a host loads it. */
    class HostedVst3
    {
    public:
        HostedVst3()
        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, KESTROVAN_VST3_PATH);
            juce::String error;
            if (! found.isEmpty())
                plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
            if (plugin != nullptr)
                plugin->prepareToPlay (sampleRate, blockSize);
        }

        ~HostedVst3()
        {
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        juce::String problemLoading() const { return plugin == nullptr ? "the built VST3 did not load" : juce::String(); }

        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 256;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };

    //==============================================================================
    /** A host restoring the plug-in's component state from the bytes its project
        holds (the plug-in's state and JUCE's private-data trailer, as one blob),
        through the VST3 interface, then saving and restoring it again. */
    class Vst3StateTarget : public TargetAtHome
    {
    public:
        juce::String run (const void* data, size_t size) override
        {
            if (auto problem = vst3.problemLoading(); problem.isNotEmpty())
                return problem;

            auto* component = vst3ComponentOf (*vst3.plugin);
            restore (*component, data, size);

            // Whatever came in, what the plug-in saves now it takes back unchanged.
            const auto saved = save (*component);
            if (saved.isEmpty())
                return "the plug-in saved no state";
            restore (*component, saved.getData(), saved.getSize());
            if (save (*component) != saved)
                return "the state saved after this one does not read back the same";

            return {};
        }

    private:
        static void restore (Steinberg::Vst::IComponent& component, const void* data, size_t size)
        {
            // A copy of exactly these bytes, so that reading past them is seen.
            juce::HeapBlock<char> copy (juce::jmax ((size_t) 1, size));
            if (size > 0)
                std::memcpy (copy.get(), data, size);
            auto* stream = new Steinberg::MemoryStream (copy.get(), (Steinberg::TSize) size);
            component.setState (stream);
            stream->release();
        }

        static juce::MemoryBlock save (Steinberg::Vst::IComponent& component)
        {
            auto* stream = new Steinberg::MemoryStream();
            juce::MemoryBlock saved;
            if (component.getState (stream) == Steinberg::kResultOk)
                saved.append (stream->getData(), (size_t) stream->getSize());
            stream->release();
            return saved;
        }

        HostedVst3 vst3;
    };

    //==============================================================================
    /** A JUCE-based host playing raw MIDI into the plug-in: the input is a series
        of messages, each a length byte, a sample-offset byte and that many bytes,
        handed to the host as they are (the host turns them into VST3 events and
        controller parameters, one-byte system-exclusive messages included). */
    class Vst3MidiTarget : public TargetAtHome
    {
    public:
        /** The message as a MIDI cable carries it: a status byte, then 7-bit data
            bytes (and a system-exclusive message's closing 0xF7). JUCE's hosting
            side indexes its controller table with the raw data bytes, so a data
            byte above 127 or a message cut short would overrun the test host's
            own table, not reach the plug-in. */
        /** A cable carries whole messages: as many data bytes as the status byte asks for. */
        static bool isWholeMessage (const juce::uint8* message, size_t length)
        {
            return message[0] == 0xf0 || (int) length >= juce::MidiMessage::getMessageLengthFromFirstByte (message[0]);
        }

        static std::vector<juce::uint8> asOnTheWire (const juce::uint8* message, size_t length)
        {
            std::vector<juce::uint8> bytes (message, message + length);
            const auto systemExclusive = bytes.front() == 0xf0;
            for (size_t i = 1; i < bytes.size(); ++i)
                if (! (systemExclusive && bytes[i] == 0xf7))
                    bytes[i] &= 0x7f;
            return bytes;
        }

        juce::String run (const void* data, size_t size) override
        {
            if (auto problem = vst3.problemLoading(); problem.isNotEmpty())
                return problem;

            const auto* bytes = static_cast<const juce::uint8*> (data);
            juce::MidiBuffer midi;
            for (size_t position = 0; position + 2 <= size;)
            {
                const auto length = (size_t) bytes[position];
                const auto offset = (int) bytes[position + 1] % HostedVst3::blockSize;
                position += 2;
                const auto available = juce::jmin (length, size - position);
                if (available > 0 && isWholeMessage (bytes + position, available))
                    midi.addEvent (asOnTheWire (bytes + position, available).data(), (int) available, offset);
                position += available;
            }

            juce::AudioBuffer<float> buffer (2, HostedVst3::blockSize);
            for (int block = 0; block < 2; ++block)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (0, i, 0.1f * (float) std::sin (0.05 * i)), buffer.setSample (1, i, buffer.getSample (0, i));

                vst3.plugin->processBlock (buffer, midi);
                midi.clear();

                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (! std::isfinite (buffer.getSample (channel, i)))
                            return "the output is not finite";
            }

            return {};
        }

    private:
        HostedVst3 vst3;
    };
}

namespace
{
    //==============================================================================
    /** File names nobody chose: the input is a list of names separated by "/"
        (the one byte besides NUL that no name holds), each created in the
        presets folder with the C library, byte for byte. Then the folder is
        listed, scanned for presets (with its clean-up of killed saves), written
        to and read by a preset manager, as at every start. No name may crash
        anything; exactly the names that are valid UTF-8 are listed. */
    class FolderListingTarget : public TargetAtHome
    {
    public:
        juce::String run (const void* data, size_t size) override
        {
            const auto folder = SharedPresetList::getPresetsFolder();
            const std::string folderPath (folder.getFullPathName().toRawUTF8());
            removeAllIn (folderPath);
            ::mkdir (folderPath.c_str(), 0700);

            std::set<std::string> created;
            const auto* bytes = static_cast<const char*> (data);
            for (size_t start = 0; start <= size;)
            {
                auto end = start;
                while (end < size && bytes[end] != '/' && bytes[end] != 0)
                    ++end;

                const std::string name (bytes + start, end - start);
                start = end + 1;
                if (name.empty() || name.size() > 255 || name == "." || name == ".." || created.count (name) != 0)
                    continue;

                const int descriptor = ::open ((folderPath + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (descriptor >= 0)
                {
                    ::close (descriptor);
                    created.insert (name);
                }
            }

            std::set<juce::String> expected, expectedPresets;
            for (const auto& name : created)
            {
                if (! CheckedXmlParser::isValidUtf8 (name.data(), name.size()))
                    continue;

                const auto text = juce::String::fromUTF8 (name.data(), (int) name.size());
                expected.insert (text);
                if (text.endsWith (".xml") && CheckedXmlParser::canHoldText (text.dropLastCharacters (4)))
                    expectedPresets.insert (text);
            }

            std::set<juce::String> listed;
            for (const auto& file : FolderListing::list (folder, {}))
                listed.insert (file.getFileName());
            if (listed != expected)
                return "the listing differs from the valid names created";

            std::set<juce::String> scanned;
            for (const auto& file : SharedPresetList::scanPresetsFolder())
                scanned.insert (file.getFileName());
            if (scanned != expectedPresets)
                return "the presets scan differs from the preset names created";

            auto& manager = processor->presetManager;
            manager.refreshPresetList();
            if ((size_t) manager.getPresetNames().size() != expectedPresets.size())
                return "the preset list differs from the scan";

            if (AtomicFileWriter::write (folder.getChildFile ("Written.xml"), juce::String ("<PARAMETERS/>")).failed())
                return "a file could not be written beside the names";

            return {};
        }

    private:
        static void removeAllIn (const std::string& folderPath)
        {
            if (auto* directory = ::opendir (folderPath.c_str()))
            {
                while (const auto* entry = ::readdir (directory))
                    if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                        ::unlink ((folderPath + "/" + entry->d_name).c_str());
                ::closedir (directory);
            }
        }

        WrapperTypeScope wrapper { juce::AudioProcessor::wrapperType_VST3 };
        std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    };
}

namespace FuzzTargets
{
    juce::StringArray names()
    {
        return { "state-blob", "preset-file", "midi-map", "settings-file", "standalone-settings", "news-reply",
                 "folder-listing", "vst3-state", "vst3-midi" };
    }

    std::unique_ptr<FuzzTarget> create (const juce::String& name)
    {
        if (name == "state-blob")           return std::make_unique<StateBlobTarget>();
        if (name == "preset-file")          return std::make_unique<PresetFileTarget>();
        if (name == "midi-map")             return std::make_unique<MidiMapTarget>();
        if (name == "settings-file")        return std::make_unique<SettingsFileTarget>();
        if (name == "standalone-settings")  return std::make_unique<StandaloneSettingsTarget>();
        if (name == "news-reply")           return std::make_unique<NewsReplyTarget>();
        if (name == "folder-listing")       return std::make_unique<FolderListingTarget>();
        if (name == "vst3-state")           return std::make_unique<Vst3StateTarget>();
        if (name == "vst3-midi")            return std::make_unique<Vst3MidiTarget>();
        return {};
    }
}
