#include "GlobalSettingsManager.h"

#include "XdgUserFolders.h"

JUCE_IMPLEMENT_SINGLETON (GlobalSettingsManager)

GlobalSettingsManager::GlobalSettingsManager() : file (getSettingsFile(), "Data") {}

GlobalSettingsManager::~GlobalSettingsManager()
{
    clearSingletonInstance();
}

juce::File GlobalSettingsManager::getSettingsFile()
{
    return XdgUserFolders::applicationData().getChildFile ("Vontra DSP/Settings.xml");
}
