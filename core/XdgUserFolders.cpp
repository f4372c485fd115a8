#include "XdgUserFolders.h"

#include "BoundedFileReader.h"
#include "CheckedXmlParser.h"
#include "FailureMessage.h"
#include "OnceOnlyLines.h"

namespace
{
    juce::File home()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }
}

juce::File XdgUserFolders::userDirsFile()
{
    return home().getChildFile (".config").getChildFile ("user-dirs.dirs");
}

juce::File XdgUserFolders::find (const juce::String& key, const juce::String& fallbackInHome)
{
    const auto fallback = home().getChildFile (fallbackInHome);
    const auto file = userDirsFile();

    juce::MemoryBlock content;
    if (! file.exists())
        return fallback;

    const auto read = BoundedFileReader::read (file, maximumFileBytes, content);
    if (read.failed())
    {
        // Looked up many times per start: said once.
        const auto notice = FailureMessage::make (read.getErrorMessage(), "the default folders are used instead of those in", file);
        if (OnceOnlyLines::isNew (notice))
            juce::Logger::writeToLog (notice);
        return fallback;
    }

    // Only valid UTF-8 reaches JUCE's strings.
    if (! CheckedXmlParser::isValidUtf8 (content.getData(), content.getSize()))
        return fallback;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (content.getData()), (int) content.getSize());

    juce::StringArray lines;
    lines.addLines (text);

    // The same reading as JUCE's: the first line for the key whose folder exists.
    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trimStart();
        if (! line.startsWith (key))
            continue;

        const auto path = line.replace ("$HOME", home().getFullPathName())
                              .fromFirstOccurrenceOf ("=", false, false)
                              .trim()
                              .unquoted();

        if (juce::File::isAbsolutePath (path))
            if (const juce::File folder (path); folder.isDirectory())
                return folder;
    }

    return fallback;
}

juce::File XdgUserFolders::applicationData()
{
    return find ("XDG_CONFIG_HOME", ".config");
}

juce::File XdgUserFolders::documents()
{
    return find ("XDG_DOCUMENTS_DIR", "Documents");
}
