#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Where a top-level window's own corner is on the screen as the X server has
    it. JUCE's idea of it follows the server's events, which may still wait
    unread; this asks the server directly. */
struct WindowScreenPosition
{
    /** The window's corner in JUCE's screen coordinates, or nothing where the
        server does not know the window (or on systems without X). */
    static std::optional<juce::Point<int>> read (void* nativeWindowHandle);
};
