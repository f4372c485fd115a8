#pragma once

#include "VontraStandaloneFilterWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** The standalone program: one running instance, the standalone properties
    file and the main window. */
class VontraStandaloneFilterApp : public JUCEApplication
{
public:
    VontraStandaloneFilterApp();
    ~VontraStandaloneFilterApp() override;

    const String getApplicationName() override;
    const String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return false; }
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
        read and was set aside; empty when it was fine. */
    const String& getSettingsNotice() const { return settingsNotice; }

    ApplicationProperties appProperties;
    std::unique_ptr<VontraStandaloneFilterWindow> mainWindow;

private:
    /** Checks the properties file before JUCE's loader reads it (that loader,
        and the XML reader its save runs on stored texts, are not safe on
        damaged files): a file that fails is renamed with the suffix
        ".unreadable" and the program starts with its defaults. */
    void setAsideUnreadableSettings();

    String settingsNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraStandaloneFilterApp)
};

} // namespace juce
