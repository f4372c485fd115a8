#include "VontraStandaloneFilterApp.h"

#include "CheckedXmlParser.h"
#include "DisplayAvailability.h"
#include "GlobalSettingsManager.h"
#include "LeftoverFiles.h"
#include "MidiMapManager.h"
#include "RecordingFileManager.h"
#include "SettingsManager.h"
#include "XdgUserFolders.h"

#include <cstdio>
#include <sys/stat.h>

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

    /** Why JUCE's loader must not open what is at the path: only a regular
        file is read (a named pipe would hang the start, a folder is nothing to
        read); empty when it is a regular file or nothing. */
    String notARegularFile (const File& file)
    {
        struct stat status {};
        if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || S_ISREG (status.st_mode))
            return {};

        return S_ISDIR (status.st_mode) ? "It is a folder, not a file." : "It is not a regular file.";
    }

    /** The names JUCE's properties file gave its temporary files ("Kestrovan_temp" and a hex number). */
    bool isJuceTemporarySettingsName (const String& name, const File& settings)
    {
        return LeftoverFiles::isNumberedName (name, settings.getFileNameWithoutExtension() + "_temp",
                                              settings.getFileExtension(), 16, "0123456789abcdefABCDEF");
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

    settingsFile = getPropertiesOptions().getDefaultFile();
}

void VontraStandaloneFilterApp::setAsideUnreadableSettings()
{
    const auto& file = settingsFile;

    auto check = Result::ok();
    const auto notRegular = notARegularFile (file);

    if (notRegular.isNotEmpty())
        check = Result::fail (notRegular);
    else if (! file.existsAsFile() || file.getSize() == 0)
        return;   // an empty file holds nothing to keep; JUCE's loader reads it as empty
    else
        check = checkStoredSettings (file);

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
        settingsCanBeSaved = false;

        settingsNotice = "The settings file \"" + file.getFullPathName() + "\" could not be read, nor set "
                       "aside. " + check.getErrorMessage() + " Kestrovan starts with its default settings and "
                       "does not store them this time.";
    }

    Logger::writeToLog (settingsNotice);
}

VontraStandaloneFilterApp::~VontraStandaloneFilterApp()
{
    mainWindow = nullptr;
    userSettings = nullptr;
}

StandaloneSettingsFile* VontraStandaloneFilterApp::getUserSettings()
{
    if (userSettings == nullptr)
    {
        // Checked here, right before JUCE's loader reads it, and not at
        // construction: a start that ends early (no display) touches no file.
        setAsideUnreadableSettings();
        userSettings = std::make_unique<StandaloneSettingsFile> (settingsFile, settingsCanBeSaved);
        userSettings->onSaveFailed = [this] (const String& reason) { tellSettingsNotSaved (reason); };
    }

    return userSettings.get();
}

void VontraStandaloneFilterApp::tellSettingsNotSaved (const String& reason)
{
    const auto message = "Kestrovan could not save its settings to \"" + settingsFile.getFullPathName() + "\". "
                       + reason + " The sound, the device set-up and the window position are lost at the next "
                         "start unless this is mended.";
    Logger::writeToLog (message);

    if (MessageManager::getInstanceWithoutCreating() != nullptr && mainWindow != nullptr)
        AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon, "Settings not saved", message);
}

StringArray VontraStandaloneFilterApp::getStartNotices()
{
    StringArray notices;
    notices.add (settingsNotice);

    if (auto map = MidiMapManager::getSharedInstance())
        notices.add (map->getFileErrorMessage());

    if (auto* settings = SettingsManager::getInstance())
        notices.add (settings->getLoadError());

    if (auto* settings = GlobalSettingsManager::getInstance())
        notices.add (settings->getLoadError());

    notices.removeEmptyStrings();
    return notices;
}

void VontraStandaloneFilterApp::removeLeftovers()
{
    RecordingFileManager::removeLeftoverTakes();
    RecordingFileManager().removeLeftoverPartialCopies();
    LeftoverFiles::removeKilledSaves();

    // JUCE's properties file wrote through these until the program wrote its settings itself.
    const auto settings = getPropertiesOptions().getDefaultFile();
    for (const auto& name : LeftoverFiles::listNames (settings.getParentDirectory()))
        if (isJuceTemporarySettingsName (name, settings))
            LeftoverFiles::removeIfUnheld (settings.getSiblingFile (name));
}

PropertiesFile::Options VontraStandaloneFilterApp::getPropertiesOptions()
{
    PropertiesFile::Options options;
    options.applicationName = "Kestrovan";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    // Beside the product's other settings in ~/.config, not directly in HOME.
    options.folderName = XdgUserFolders::applicationData()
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
    // The editor's own black, which a window larger than the editor (maximised) shows beside it.
    return new VontraStandaloneFilterWindow (getApplicationName(),
                                             Colours::black,
                                             getUserSettings(),
                                             false, {}, nullptr, {}, false);
}

void VontraStandaloneFilterApp::initialise (const String&)
{
    // Checked before anything is opened or written: without a display the
    // window cannot exist, and JUCE would crash placing it.
    if (! DisplayAvailability::canShowWindows())
    {
        const auto displayName = SystemStats::getEnvironmentVariable ("DISPLAY", {});
        std::fprintf (stderr, "Kestrovan needs a graphical display to show its window, and could not open %s. "
                              "Start it from a desktop session, or set DISPLAY to a running X server.\n",
                      displayName.isEmpty() ? "one (DISPLAY is not set)"
                                            : ("the display \"" + displayName + "\"").toRawUTF8());
        std::fflush (stderr);
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // One instance per user: a second start of the same user ends here, and says so.
    if (! instanceLock.acquire (InstanceLock::getDefaultLockFile()))
    {
        if (instanceLock.isHeldElsewhere())
        {
            alreadyRunning = true;
            std::fprintf (stderr, "Kestrovan is already running for this user: this start ends "
                                  "and the running program goes on.\n");
            std::fflush (stderr);
            quit();
            return;
        }

        // Without a lock (a folder that cannot be written) the program still
        // runs, but leaves every file alone that another instance may own.
        std::fprintf (stderr, "Kestrovan: %s\n", instanceLock.getError().toRawUTF8());
    }
    else
    {
        removeLeftovers();
    }

    mainWindow.reset (createWindow());
    mainWindow->setUsingNativeTitleBar (true);
    mainWindow->setVisible (true);

    const auto notices = getStartNotices();
    if (! notices.isEmpty())
        AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon,
                                          settingsNotice.isNotEmpty() ? "Settings reset" : "Settings not read",
                                          notices.joinIntoString ("\n\n"));
}

void VontraStandaloneFilterApp::shutdown()
{
    if (alreadyRunning)
        return;

    // Ctrl+C ends the program through here without a quit request: the sound is kept too.
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    mainWindow = nullptr;

    if (userSettings != nullptr)
        userSettings->saveIfNeeded();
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
