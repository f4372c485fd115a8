#pragma once

#include <juce_core/juce_core.h>

/** The rules that turn a preset name into the file that holds the preset:
    the name followed by ".xml", directly inside the presets folder. The name
    is used as the user typed it; only what could reach another folder, hide
    the file, break the file system or disguise the name is refused, with a
    message the user can act on: the separators "/" and "\", control
    characters (see ControlCharacters), characters XML cannot hold (U+FFFE,
    U+FFFF: the name goes into the host's saved state), an empty name, "." and "..", a leading
    "~" and a name too long for a file name. */
class PresetFileName
{
public:
    static inline const juce::String extension { ".xml" };

    /** Path separators on any system the presets folder may be shared with. */
    static inline const juce::String separatorCharacters { "/\\" };

    /** Longest file name (in UTF-8 bytes, extension included) file systems accept. */
    static constexpr int maximumFileNameBytes = 255;

    /** Longest preset name in UTF-8 bytes: the file name less the extension. */
    static constexpr int maximumNameBytes = maximumFileNameBytes - 4;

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
