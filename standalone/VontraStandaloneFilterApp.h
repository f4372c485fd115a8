#pragma once

#include "InstanceLock.h"
#include "StandaloneSettingsFile.h"
#include "VontraStandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** The standalone program: one running instance per user, the standalone
    properties file and the main window. */
class VontraStandaloneFilterApp : public JUCEApplication
{
public:
    VontraStandaloneFilterApp();
    ~VontraStandaloneFilterApp() override;

    const String getApplicationName() override;
    const String getApplicationVersion() override;
    /** True for JUCE, whose own single-instance lock is one file for every user
        of the machine: the program keeps one instance per user with its own
        lock (see initialise). */
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const String&) override {}
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const String&, int) override {}
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    virtual VontraStandaloneFilterWindow* createWindow();

    /** Where the standalone properties file lives. */
    static PropertiesFile::Options getPropertiesOptions();

    /** What the user is told at start when the properties file could not be
        read and was set aside (checked when the settings are first opened);
        empty when it was fine. */
    const String& getSettingsNotice() const { return settingsNotice; }

    /** The standalone properties file, opened on first use. */
    StandaloneSettingsFile* getUserSettings();

    /** Everything the user is told when the program has started: a settings
        file set aside, a MIDI map or settings file that could not be read. */
    StringArray getStartNotices();

    /** Whether this start ended because the program already runs for this user. */
    bool isAlreadyRunning() const { return alreadyRunning; }

    std::unique_ptr<VontraStandaloneFilterWindow> mainWindow;

private:
    /** Removes what sessions that were killed or crashed left behind. Runs only
        in the user's one running instance, so no file it removes is one that
        another running instance is writing. */
    static void removeLeftovers();

    void tellSettingsNotSaved (const String& reason);

    /** Checks the properties file before JUCE's loader reads it (that loader,
        and the XML reader its save runs on stored texts, are not safe on
        damaged files): a file that fails is renamed with the suffix
        ".unreadable" and the program starts with its defaults. */
    void setAsideUnreadableSettings();

    String settingsNotice;
    File settingsFile;
    bool settingsCanBeSaved = true;
    bool alreadyRunning = false;
    InstanceLock instanceLock;
    std::unique_ptr<StandaloneSettingsFile> userSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraStandaloneFilterApp)
};

} // namespace juce
