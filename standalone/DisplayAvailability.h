#pragma once

/** Whether the program can show windows at all: on Linux, whether the X
    server that DISPLAY names answers. Asked of the server directly, before
    anything of JUCE's desktop exists: JUCE's first look at the desktop runs
    a settings tool that writes into the user's cache folder, and a start
    without a display touches no file. */
struct DisplayAvailability
{
    static bool canShowWindows();
};
