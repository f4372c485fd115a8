#pragma once

#include <juce_core/juce_core.h>

/** What the window manager says about a top-level window's state
    (_NET_WM_STATE). JUCE 7 does not follow it: a window the window manager
    maximises looks to JUCE like one that was merely resized. */
struct WindowManagerState
{
    /** True while the window manager keeps the window maximised (in both
        directions or either); false without a window manager or off X. */
    static bool isMaximised (void* nativeWindowHandle);
};
