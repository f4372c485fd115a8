#include "SettingsManager.h"

#include "XdgUserFolders.h"

JUCE_IMPLEMENT_SINGLETON (SettingsManager)

SettingsManager::SettingsManager() : file (getSettingsFile(), "Kestrovan") {}

SettingsManager::~SettingsManager()
{
    clearSingletonInstance();
}

juce::File SettingsManager::getSettingsFile()
{
    return XdgUserFolders::applicationData().getChildFile ("Vontra DSP/Kestrovan/Settings.xml");
}
