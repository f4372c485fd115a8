#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Points HOME and the XDG folders at a new temporary folder for its lifetime,
    and removes the folder afterwards. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    juce::File getHome() const { return home; }
    juce::File getDocuments() const { return home.getChildFile ("Documents"); }
    juce::File getConfig() const { return home.getChildFile (".config"); }

    /** The user's MIDI map file. */
    juce::File getMidiMapFile() const { return getDocuments().getChildFile ("Vontra DSP/Kestrovan/MidiMap.xml"); }

    /** Writes the MIDI map as the program saves it, with these root attributes
        (target="key" ...); false when it could not be written. */
    bool writeMidiMap (const juce::String& attributes) const;

    /** The key the MIDI map file holds for a target; nothing when the file has
        no attribute for it. */
    std::optional<juce::String> midiMapKey (const juce::String& target) const;

private:
    juce::File home;
    juce::String previousHome, previousConfig, previousDocuments;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
