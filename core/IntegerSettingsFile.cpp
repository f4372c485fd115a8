#include "IntegerSettingsFile.h"

#include "AtomicFileWriter.h"
#include "CheckedXmlParser.h"
#include "NumberText.h"

#include <limits>
#include <sys/stat.h>

IntegerSettingsFile::IntegerSettingsFile (juce::File file, const juce::String& rootTag)
    : settingsFile (std::move (file))
{
    createIfMissing (settingsFile, rootTag);

    auto parsed = CheckedXmlParser::parseFile (settingsFile);
    root = std::move (parsed.element);
    loadFailed = (root == nullptr);

    if (loadFailed)
    {
        loadError = "The settings file \"" + settingsFile.getFullPathName() + "\" could not be read, so it is "
                    "left as it is and no setting is stored in it. " + parsed.result.getErrorMessage();
        juce::Logger::writeToLog (loadError);
    }
}

bool IntegerSettingsFile::isAbsent (const juce::File& file)
{
    // An empty file holds no setting: it is what an interrupted first save of
    // earlier versions left behind.
    // Only a plain file counts as empty: a named pipe is left for the read to
    // report (JUCE's existsAsFile is true for one, and its size is 0).
    struct stat status {};
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return ! file.exists();

    return S_ISREG (status.st_mode) && status.st_size == 0;
}

void IntegerSettingsFile::createIfMissing (const juce::File& file, const juce::String& rootTag)
{
    file.getParentDirectory().createDirectory();

    if (isAbsent (file))
        AtomicFileWriter::write (file, juce::XmlElement (rootTag).toString());
}

int IntegerSettingsFile::getIntValue (const juce::String& key) const
{
    const juce::ScopedLock scopedLock (lock);
    // Not JUCE's getIntAttribute: "-2147483648" overflows its conversion.
    return loadFailed ? 0 : NumberText::toInt (root->getStringAttribute (key), std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()).value_or (0);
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
    AtomicFileWriter::write (settingsFile, root->toString());
}

bool IntegerSettingsFile::reloadFromDisk()
{
    // Another process may have written its own keys since we read the file.
    if (isAbsent (settingsFile))
        return true;

    auto onDisk = CheckedXmlParser::parseFile (settingsFile);
    if (onDisk.element == nullptr)
    {
        juce::Logger::writeToLog ("The settings file \"" + settingsFile.getFullPathName() + "\" was changed into "
                                  "something unreadable, so it is left as it is. " + onDisk.result.getErrorMessage());
        return false;
    }

    root = std::move (onDisk.element);
    return true;
}
