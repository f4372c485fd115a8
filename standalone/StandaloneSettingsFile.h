#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace juce
{

/** The standalone program's properties file, in the XML form JUCE's
    PropertiesFile reads and writes, but saved through the program's atomic
    writer: a kill at any moment leaves the old file or the new one, and no
    temporary file of a fixed name. A change is written a short time after
    the last one (so a burst of changes is one write); save writes at once. */
class StandaloneSettingsFile : public PropertiesFile
{
public:
    /** Reads the file (the caller has checked it is a readable settings file).
        Without saving, the settings are kept in memory only and nothing is read. */
    StandaloneSettingsFile (const File& file, bool savingAllowed);
    ~StandaloneSettingsFile() override;

    /** Writes the settings now; false, with the reason in getLastSaveError, when they could not be written. */
    bool save();
    /** Writes the settings when they changed since the last write. */
    bool saveIfNeeded();

    /** Why the last write failed; empty after a write that worked. */
    const String& getLastSaveError() const noexcept { return lastSaveError; }

    /** Called on the message thread when a write fails, with the reason. */
    std::function<void (const String&)> onSaveFailed;

    /** How long after the last change the file is written. */
    static constexpr int saveDelayMs = 2000;
    /** The longest a change waits while further changes keep coming. */
    static constexpr int longestSaveDelayMs = 10000;

    /** The settings as the file holds them. */
    std::unique_ptr<XmlElement> createXml();

private:
    void propertyChanged() override;

    class SaveTimer : public ::juce::Timer
    {
    public:
        explicit SaveTimer (StandaloneSettingsFile& fileToSave) : owner (fileToSave) {}
        void timerCallback() override;

    private:
        StandaloneSettingsFile& owner;
    };

    static Options optionsFor();

    const bool saving;
    String lastSaveError;
    uint32 firstUnsavedChangeMs = 0;
    SaveTimer saveTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneSettingsFile)
};

} // namespace juce
