#pragma once

#include <juce_core/juce_core.h>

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

    /** Writes the user's MIDI map as the program saves it, with these attributes
        (target="key" pairs) on its root; false when it could not be written. */
    bool writeMidiMap (const juce::String& attributes) const;

private:
    juce::File home;
    juce::String previousHome, previousConfig, previousDocuments;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
