#include "VontraStandaloneFilterApp.h"

#include "CheckedXmlParser.h"

namespace juce
{

namespace
{
    constexpr int modalRetryDelayMs = 100;
    const String unreadableSuffix { ".unreadable" };

    /** Whether JUCE's properties file can load the file and save it again.
        The file must pass the XML check; and since JUCE's save hands every
        stored text that starts with "<" to its own XML reader (to store it as
        an element), such a text must pass the check as well. */
    Result checkStoredSettings (const File& file)
    {
        const auto parsed = CheckedXmlParser::parseFile (file);
        if (parsed.element == nullptr)
            return parsed.result;

        for (const auto* value : parsed.element->getChildWithTagNameIterator ("VALUE"))
        {
            if (value->getNumChildElements() > 0)
                continue;

            const auto text = value->getStringAttribute ("val");
            if (! text.trimStart().startsWithChar ('<'))
                continue;

            const auto check = CheckedXmlParser::parse (text).result;
            if (check.failed())
                return Result::fail ("The stored value \"" + value->getStringAttribute ("name") + "\" is damaged: "
                                     + check.getErrorMessage());
        }

        return Result::ok();
    }

    /** Beside the file, a name no other file has: NAME.unreadable, then
        NAME.unreadable-2 and so on. */
    File setAsideName (const File& file)
    {
        auto candidate = file.getSiblingFile (file.getFileName() + unreadableSuffix);
        for (int n = 2; candidate.exists(); ++n)
            candidate = file.getSiblingFile (file.getFileName() + unreadableSuffix + "-" + String (n));

        return candidate;
    }
}

VontraStandaloneFilterApp::VontraStandaloneFilterApp()
{
    // The parameter layout and the editor's settings window ask for this later.
    PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_Standalone;

    appProperties.setStorageParameters (getPropertiesOptions());
    setAsideUnreadableSettings();
}

void VontraStandaloneFilterApp::setAsideUnreadableSettings()
{
    auto options = getPropertiesOptions();
    const auto file = options.getDefaultFile();

    // An empty file holds nothing to keep; JUCE's loader reads it as empty.
    if (! file.existsAsFile() || file.getSize() == 0)
        return;

    const auto check = checkStoredSettings (file);
    if (check.wasOk())
        return;

    const auto setAside = setAsideName (file);
    if (file.moveFileTo (setAside))
    {
        settingsNotice = "The settings file \"" + file.getFullPathName() + "\" could not be read. "
                       + check.getErrorMessage() + " It was kept as \"" + setAside.getFileName()
                       + "\", and Kestrovan starts with its default settings.";
    }
    else
    {
        // Never let JUCE's loader see the file: this run keeps its settings in memory only.
        options.applicationName = options.applicationName + "-not-saved";
        options.doNotSave = true;
        appProperties.setStorageParameters (options);

        settingsNotice = "The settings file \"" + file.getFullPathName() + "\" could not be read, nor set "
                       "aside. " + check.getErrorMessage() + " Kestrovan starts with its default settings and "
                       "does not store them this time.";
    }

    Logger::writeToLog (settingsNotice);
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
    return "0.9.5";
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

    if (settingsNotice.isNotEmpty())
        AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon, "Settings reset", settingsNotice);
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
