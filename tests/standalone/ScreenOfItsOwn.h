#pragma once

#include "ProgramProcess.h"

#include <memory>

/** An X server (Xvfb) of one size with a window manager (openbox) on it, for
    one test: the programs the test starts, and the test's own looks at the
    screen, use it while this object lives (it points DISPLAY at it and puts
    the previous value back at the end). Screens of other sizes than the shared
    test display show how the program meets the screen a user has. Both
    processes end with the test, however it ends. */
class ScreenOfItsOwn
{
public:
    /** The servers write their output into the folder. */
    ScreenOfItsOwn (int width, int height, const juce::File& logFolder);
    ~ScreenOfItsOwn();

    /** Whether the server runs and the window manager manages its screen. */
    bool isReady() const { return ready; }
    juce::String getDisplayName() const { return displayName; }
    juce::String getLog() const;

private:
    std::unique_ptr<ProgramProcess> server, windowManager;
    juce::String displayName, previousDisplay;
    bool hadDisplay = false, ready = false;

    JUCE_DECLARE_NON_COPYABLE (ScreenOfItsOwn)
};
