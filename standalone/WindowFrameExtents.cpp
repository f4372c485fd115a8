#include "WindowFrameExtents.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
#endif

std::optional<juce::BorderSize<int>> WindowFrameExtents::read ([[maybe_unused]] void* nativeWindowHandle)
{
   #if JUCE_LINUX || JUCE_BSD
    if (nativeWindowHandle == nullptr)
        return std::nullopt;

    // A connection of its own: the question is rare (when the window's place is stored).
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;

    std::optional<juce::BorderSize<int>> frame;
    Atom type = 0;
    int format = 0;
    unsigned long numItems = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    const auto extents = XInternAtom (display, "_NET_FRAME_EXTENTS", True);

    if (extents != None
        && XGetWindowProperty (display, (Window) (juce::pointer_sized_uint) nativeWindowHandle, extents, 0, 4, False,
                               XA_CARDINAL, &type, &format, &numItems, &bytesLeft, &data) == Success
        && data != nullptr && format == 32 && numItems == 4)
    {
        // left, right, top, bottom; Xlib hands 32-bit items over as longs.
        const auto* sizes = reinterpret_cast<const long*> (data);
        frame = juce::BorderSize<int> ((int) sizes[2], (int) sizes[0], (int) sizes[3], (int) sizes[1]);
    }

    if (data != nullptr)
        XFree (data);

    XCloseDisplay (display);
    return frame;
   #else
    return std::nullopt;
   #endif
}
