#include "WindowScreenPosition.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#endif

std::optional<juce::Point<int>> WindowScreenPosition::read ([[maybe_unused]] void* nativeWindowHandle)
{
   #if JUCE_LINUX || JUCE_BSD
    if (nativeWindowHandle == nullptr)
        return std::nullopt;

    // A connection of its own, as for the frame: asked only while a window is placed.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;

    int x = 0, y = 0;
    Window child = 0;
    const auto known = XTranslateCoordinates (display, (Window) (juce::pointer_sized_uint) nativeWindowHandle,
                                              DefaultRootWindow (display), 0, 0, &x, &y, &child) != 0;
    XCloseDisplay (display);

    if (! known)
        return std::nullopt;

    return juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> (x, y));
   #else
    return std::nullopt;
   #endif
}
