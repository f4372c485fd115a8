#pragma once

#include <juce_core/juce_core.h>

/** The rules that turn a preset name into the file that holds the preset:
    the name followed by ".xml", directly inside the presets folder. A name
    that could reach another folder, hide the file or that some file system
    refuses is rejected with a message the user can act on. */
class PresetFileName
{
public:
    static inline const juce::String extension { ".xml" };

    /** Characters refused beside control characters: path separators, the
        modified mark "*" and the characters that common file systems refuse. */
    static inline const juce::String forbiddenCharacters { "/\\:*?\"<>|" };

    /** Longest file name (in UTF-8 bytes, extension included) file systems accept. */
    static constexpr int maximumFileNameBytes = 255;

    /** Ok for a usable name, otherwise a failure that says what is wrong. */
    static juce::Result validate (const juce::String& name);

    /** The preset's file in the folder: fails when the name is not usable or
        the file would not lie directly inside the folder. */
    static juce::Result resolve (const juce::File& folder, const juce::String& name, juce::File& file);

    /** True when the file is a direct child of the folder. */
    static bool isDirectlyInside (const juce::File& folder, const juce::File& file);

private:
    PresetFileName() = delete;
};
