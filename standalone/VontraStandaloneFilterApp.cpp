#include "VontraStandaloneFilterApp.h"

namespace juce
{

namespace
{
    constexpr int modalRetryDelayMs = 100;
}

VontraStandaloneFilterApp::VontraStandaloneFilterApp()
{
    // The parameter layout and the editor's settings window ask for this later.
    PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_Standalone;

    appProperties.setStorageParameters (getPropertiesOptions());
}

VontraStandaloneFilterApp::~VontraStandaloneFilterApp()
{
    mainWindow = nullptr;
}

PropertiesFile::Options VontraStandaloneFilterApp::getPropertiesOptions()
{
    PropertiesFile::Options options;
    options.applicationName = "Kestrovan";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    // Beside the product's other settings in ~/.config, not directly in HOME.
    options.folderName = File::getSpecialLocation (File::userApplicationDataDirectory)
                             .getChildFile ("Vontra DSP").getChildFile ("Kestrovan").getFullPathName();
   #else
    options.folderName = "Vontra DSP/Kestrovan";
   #endif
    return options;
}

const String VontraStandaloneFilterApp::getApplicationName()
{
    return "Kestrovan";
}

const String VontraStandaloneFilterApp::getApplicationVersion()
{
    return JucePlugin_VersionString; // from the VERSION file, as every other version
}

VontraStandaloneFilterWindow* VontraStandaloneFilterApp::createWindow()
{
    return new VontraStandaloneFilterWindow (getApplicationName(),
                                             LookAndFeel::getDefaultLookAndFeel().findColour (ResizableWindow::backgroundColourId),
                                             appProperties.getUserSettings(),
                                             false, {}, nullptr, {}, false);
}

void VontraStandaloneFilterApp::initialise (const String&)
{
    mainWindow.reset (createWindow());
    mainWindow->setUsingNativeTitleBar (true);
    mainWindow->setVisible (true);
}

void VontraStandaloneFilterApp::shutdown()
{
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void VontraStandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // Open dialogs and menus close asynchronously: look again once they are gone.
        Timer::callAfterDelay (modalRetryDelayMs, []
        {
            if (auto* app = JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}

} // namespace juce

// The application factory that JUCE's standalone entry point calls.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new juce::VontraStandaloneFilterApp();
}
