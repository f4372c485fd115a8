#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The frame a window manager puts around a top-level window, as it announces
    it on the window (_NET_FRAME_EXTENTS). JUCE learns this from the same
    announcement but may miss it; this asks the X server directly. */
struct WindowFrameExtents
{
    /** The frame around the native window, or nothing where no window manager
        announced one (or on systems without X). */
    static std::optional<juce::BorderSize<int>> read (void* nativeWindowHandle);
};
