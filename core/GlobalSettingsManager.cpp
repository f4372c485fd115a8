#include "GlobalSettingsManager.h"

JUCE_IMPLEMENT_SINGLETON (GlobalSettingsManager)

GlobalSettingsManager::GlobalSettingsManager() : file (getSettingsFile(), "Data") {}

GlobalSettingsManager::~GlobalSettingsManager()
{
    clearSingletonInstance();
}

juce::File GlobalSettingsManager::getSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vontra DSP/Settings.xml");
}
