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

private:
    juce::File home;
    juce::String previousHome, previousConfig, previousDocuments;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
