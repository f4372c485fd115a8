#pragma once

#include <juce_core/juce_core.h>

/** An XML file of integer settings, one attribute per key, under one root element.

    A missing or empty file is created with an empty root element. A file that
    does not pass the XML check disables the object for its lifetime: the reason
    is logged and kept, reads give 0 or false and writes are dropped, so a
    damaged file is never overwritten. Each write re-reads the file first, so
    that keys another process wrote meanwhile are kept, and replaces the file
    atomically. */
class IntegerSettingsFile
{
public:
    IntegerSettingsFile (juce::File file, const juce::String& rootTag);

    int getIntValue (const juce::String& key) const;
    void setIntValue (const juce::String& key, int value);
    bool hasValue (const juce::String& key) const;

    bool hasLoadFailed() const { return loadFailed; }
    /** Why the file could not be read, for the user; empty when it could. */
    const juce::String& getLoadError() const { return loadError; }
    const juce::File& getFile() const { return settingsFile; }

private:
    static bool isAbsent (const juce::File& file);
    static void createIfMissing (const juce::File& file, const juce::String& rootTag);
    /** Takes over what is on disk now; false when the file there no longer parses. */
    bool reloadFromDisk();

    juce::File settingsFile;
    std::unique_ptr<juce::XmlElement> root;
    bool loadFailed = false;
    juce::String loadError;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntegerSettingsFile)
};
