#include "IntegerSettingsFile.h"

IntegerSettingsFile::IntegerSettingsFile (juce::File file, const juce::String& rootTag)
    : settingsFile (std::move (file))
{
    createIfMissing (settingsFile, rootTag);

    root = juce::XmlDocument::parse (settingsFile);
    loadFailed = (root == nullptr);
}

void IntegerSettingsFile::createIfMissing (const juce::File& file, const juce::String& rootTag)
{
    file.getParentDirectory().createDirectory();

    if (! file.existsAsFile() && file.create().wasOk())
        juce::XmlElement (rootTag).writeTo (file);
}

int IntegerSettingsFile::getIntValue (const juce::String& key) const
{
    const juce::ScopedLock scopedLock (lock);
    return loadFailed ? 0 : root->getIntAttribute (key, 0);
}

bool IntegerSettingsFile::hasValue (const juce::String& key) const
{
    const juce::ScopedLock scopedLock (lock);
    return ! loadFailed && root->hasAttribute (key);
}

void IntegerSettingsFile::setIntValue (const juce::String& key, int value)
{
    const juce::ScopedLock scopedLock (lock);

    if (loadFailed)
        return;

    if (! reloadFromDisk())
        return;

    root->setAttribute (key, value);

    // Written beside the file and renamed over it: a crash never leaves half a file.
    juce::TemporaryFile temporary (settingsFile);
    if (root->writeTo (temporary.getFile()))
        temporary.overwriteTargetFileWithTemporary();
}

bool IntegerSettingsFile::reloadFromDisk()
{
    // Another process may have written its own keys since we read the file.
    if (! settingsFile.existsAsFile())
        return true;

    auto onDisk = juce::XmlDocument::parse (settingsFile);
    if (onDisk == nullptr)
        return false;

    root = std::move (onDisk);
    return true;
}
