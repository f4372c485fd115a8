#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <map>

namespace
{
    const juce::File sourceDir { KESTROVAN_SOURCE_DIR };

    /** The project headers that the files of a folder include ("Name.h"). */
    std::map<juce::String, juce::StringArray> includesOfFolder (const juce::String& folder)
    {
        std::map<juce::String, juce::StringArray> found;

        for (const auto& file : sourceDir.getChildFile (folder).findChildFiles (juce::File::findFiles, false, "*.h;*.cpp"))
        {
            juce::StringArray lines;
            lines.addLines (file.loadFileAsString());

            for (const auto& line : lines)
                if (line.trimStart().startsWith ("#include \""))
                    found[file.getFileName()].add (line.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false));
        }

        return found;
    }
}

TEST (SourceLayout, TheCoreIncludesNothingFromTheWindowsOrTheProgram)
{
    ASSERT_TRUE (sourceDir.getChildFile ("core").isDirectory());

    for (const auto& [file, includes] : includesOfFolder ("core"))
        for (const auto& header : includes)
            for (const auto* folder : { "editor", "widgets", "standalone" })
                EXPECT_FALSE (sourceDir.getChildFile (folder).getChildFile (header).existsAsFile())
                    << "core/" << file << " includes " << folder << "/" << header;
}
