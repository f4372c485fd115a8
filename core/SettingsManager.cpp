#include "SettingsManager.h"

JUCE_IMPLEMENT_SINGLETON (SettingsManager)

SettingsManager::SettingsManager() : file (getSettingsFile(), "Kestrovan") {}

SettingsManager::~SettingsManager()
{
    clearSingletonInstance();
}

juce::File SettingsManager::getSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vontra DSP/Kestrovan/Settings.xml");
}
