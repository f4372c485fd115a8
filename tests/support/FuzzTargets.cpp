#include "support/FuzzTargets.h"

#include "BinaryXmlContainer.h"
#include "CheckedXmlParser.h"
#include "IntegerSettingsFile.h"
#include "MidiMapManager.h"
#include "Processor.h"
#include "SharedPresetList.h"
#include "VontraStandaloneFilterApp.h"
#include "WebsiteNews.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

#include <cstring>
#include <limits>
#include <set>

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

namespace FuzzTargets
{
    juce::StringArray names()
    {
        return { "state-blob", "preset-file", "midi-map", "settings-file", "standalone-settings", "news-reply" };
    }

    std::unique_ptr<FuzzTarget> create (const juce::String& name)
    {
        if (name == "state-blob")           return std::make_unique<StateBlobTarget>();
        if (name == "preset-file")          return std::make_unique<PresetFileTarget>();
        if (name == "midi-map")             return std::make_unique<MidiMapTarget>();
        if (name == "settings-file")        return std::make_unique<SettingsFileTarget>();
        if (name == "standalone-settings")  return std::make_unique<StandaloneSettingsTarget>();
        if (name == "news-reply")           return std::make_unique<NewsReplyTarget>();
        return {};
    }
}
