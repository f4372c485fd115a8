#pragma once

#include <juce_core/juce_core.h>

/** Finds a factory preset compiled into the resource table by its preset name.
    The preset manager's embedded-preset loading asks this; this product embeds no
    presets, so every lookup ends in the error line and returns nothing. */
struct EmbeddedPresetLookup
{
    /** The preset name as a resource base name: "&", "á", double quotes, "-", "'"
        and "," removed, blanks made "_", and "_" in front of a leading digit. */
    static juce::String resourceBaseNameFor (const juce::String& presetName);

    /** The preset's embedded bytes and their size; null and 0 when the table has no
        such preset, after writing "Error, can't get file - " and the base name as one
        line to standard output. */
    static const char* getEmbeddedPresetData (const juce::String& presetName, int& sizeInBytes);
};
