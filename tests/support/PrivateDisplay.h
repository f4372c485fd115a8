#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** An X server of this test program's own (Xvfb, 1920 x 1080), for tests that
    click into windows and read the screen, or that need a window manager: on
    the display the other tests share, their windows, focus changes and pointer
    moves would get in each other's way.

    useForThisProgram() must run before anything in the program talks to the X
    server; the server lives until the program ends. */
class PrivateDisplay
{
public:
    /** Starts the server once and points DISPLAY at it; false when it did not start. */
    static bool useForThisProgram();

    /** Starts a window manager (openbox) on that server once, and waits until it
        manages the screen; false when it did not. Call after useForThisProgram(). */
    static bool startWindowManager();

    /** Stops the window manager's process (SIGSTOP) until the returned object
        goes: a window manager too busy to answer for that long. */
    struct WindowManagerPause
    {
        ~WindowManagerPause();
        int processId = 0;
    };
    static std::unique_ptr<WindowManagerPause> pauseWindowManager();

    /** Whether a window manager says, on the root window of that X connection
        (a `Display*`), that it runs. */
    static bool windowManagerRuns (void* xDisplay);
};
