#pragma once

#include <juce_core/juce_core.h>

/** Lists the entries directly inside a folder, reading it with the C library.

    JUCE's own listing (DirectoryIterator, File::findChildFiles) builds a
    juce::String from every name it meets, and a name that is not valid UTF-8
    (an overlong NUL, the bytes C0 80, for instance) overruns that string's
    buffer. Any program or person can put such a name into a folder, so every
    folder the program lists goes through here instead: names that a strict
    UTF-8 decoder refuses (overlong forms, surrogates, anything above U+10FFFF,
    truncated sequences) are skipped with a line on standard error (once per
    process for each name), and never reach JUCE. */
class FolderListing
{
public:
    enum class Kind
    {
        regularFiles,   // plain files only: no folders, pipes, sockets or devices
        folders,
        everything
    };

    struct Filter
    {
        Kind kind = Kind::regularFiles;
        /** One or more patterns separated by ";" as JUCE's wildcards take them ("*.xml"). */
        juce::String wildcard { "*" };
        /** Names starting with "." are left out unless this is set. */
        bool includeHidden = true;
        /** Whether a symbolic link counts as what it points to (a link to
            nothing, or followed links off, counts as neither file nor folder). */
        bool followLinks = true;
    };

    /** The matching entries, unsorted; empty when the folder cannot be read. */
    static juce::Array<juce::File> list (const juce::File& folder, const Filter& filter);

    /** True for a name, as the file system gives its bytes, that list hands on. */
    static bool isListableName (const char* name) noexcept;

    /** Says on standard error that a file in the folder is left out, and why:
        once per process for each file and reason, however often it is met. */
    static void reportSkipped (const juce::File& folder, const char* name, const juce::String& why);

private:
    FolderListing() = delete;
};
