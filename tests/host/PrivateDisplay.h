#pragma once

#include <juce_core/juce_core.h>

/** An X server of this test program's own (Xvfb), for tests that click into
    windows and read the screen: on the display the other tests share, their
    windows, focus changes and pointer moves would get in each other's way.

    useForThisProgram() must run before anything in the program talks to the X
    server; the server lives until the program ends. */
class PrivateDisplay
{
public:
    /** Starts the server once and points DISPLAY at it; false when it did not start. */
    static bool useForThisProgram();
};
