#pragma once

#include <juce_events/juce_events.h>

#include "IntegerSettingsFile.h"

/** The process-wide keeper of the settings file shared by all of the maker's products
    (user application-data folder / "Vontra DSP/Settings.xml", root "Data"). */
class GlobalSettingsManager : private juce::DeletedAtShutdown
{
public:
    ~GlobalSettingsManager() override;

    int getIntValue (const juce::String& key) const { return file.getIntValue (key); }
    void setIntValue (const juce::String& key, int value) { file.setIntValue (key, value); }
    bool hasValue (const juce::String& key) const { return file.hasValue (key); }
    /** Why the file could not be read, for the user; empty when it could. */
    const juce::String& getLoadError() const { return file.getLoadError(); }

    static juce::File getSettingsFile();

    JUCE_DECLARE_SINGLETON (GlobalSettingsManager, false)

private:
    GlobalSettingsManager();

    IntegerSettingsFile file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSettingsManager)
};
