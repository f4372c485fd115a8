#include "FolderListing.h"

#include "CheckedXmlParser.h"
#include "OnceOnlyLines.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    struct DirectoryCloser
    {
        void operator() (DIR* directory) const noexcept { ::closedir (directory); }
    };

    bool matchesAnyWildcard (const juce::String& name, const juce::StringArray& wildcards)
    {
        for (const auto& wildcard : wildcards)
            if (name.matchesWildcard (wildcard, false))
                return true;

        return false;
    }

    /** The name with every byte outside printable ASCII as \xNN, for the message. */
    std::string escaped (const char* name)
    {
        static const char* const digits = "0123456789abcdef";
        std::string text;

        for (auto* c = reinterpret_cast<const unsigned char*> (name); *c != 0; ++c)
        {
            if (*c >= 0x20 && *c < 0x7f && *c != '\\')
                text += (char) *c;
            else
                text += std::string ("\\x") + digits[*c >> 4] + digits[*c & 15];
        }

        return text;
    }

    bool hasKind (int folderDescriptor, const char* name, const FolderListing::Filter& filter)
    {
        if (filter.kind == FolderListing::Kind::everything)
            return true;

        struct stat status {};
        const int flags = filter.followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
        if (::fstatat (folderDescriptor, name, &status, flags) != 0)
            return false;

        return filter.kind == FolderListing::Kind::regularFiles ? S_ISREG (status.st_mode)
                                                                : S_ISDIR (status.st_mode);
    }
}

void FolderListing::reportSkipped (const juce::File& folder, const char* name, const juce::String& why)
{
    const auto line = "Kestrovan: skipped \"" + juce::String (escaped (name)) + "\" in " + folder.getFullPathName()
                    + ": " + why;

    // One write per line: scans on several threads at once must not mix their lines.
    if (OnceOnlyLines::isNew (line))
        std::fprintf (stderr, "%s\n", line.toRawUTF8());
}

bool FolderListing::isListableName (const char* name) noexcept
{
    const auto length = std::strlen (name);
    return length > 0 && CheckedXmlParser::isValidUtf8 (name, length);
}

juce::Array<juce::File> FolderListing::list (const juce::File& folder, const Filter& filter)
{
    juce::Array<juce::File> found;
    const auto folderPath = folder.getFullPathName();

    if (folderPath.isEmpty())
        return found;

    std::unique_ptr<DIR, DirectoryCloser> directory (::opendir (folderPath.toRawUTF8()));
    if (directory == nullptr)
        return found;

    juce::StringArray wildcards;
    wildcards.addTokens (filter.wildcard, ";", "\"");
    wildcards.trim();
    wildcards.removeEmptyStrings();

    const auto prefix = folderPath.endsWithChar ('/') ? folderPath : folderPath + "/";

    while (const auto* entry = ::readdir (directory.get()))
    {
        const char* name = entry->d_name;

        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        if (! isListableName (name))
        {
            reportSkipped (folder, name, "the name is not valid UTF-8");
            continue;
        }

        if (! filter.includeHidden && name[0] == '.')
            continue;

        const auto fileName = juce::String::fromUTF8 (name);
        if (! matchesAnyWildcard (fileName, wildcards) || ! hasKind (::dirfd (directory.get()), name, filter))
            continue;

        // The name is taken as it is: a name starting with "~" is a file here, not a home folder.
        found.add (juce::File::createFileWithoutCheckingPath (prefix + fileName));
    }

    return found;
}
