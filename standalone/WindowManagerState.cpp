#include "WindowManagerState.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
#endif

bool WindowManagerState::isMaximised ([[maybe_unused]] void* nativeWindowHandle)
{
   #if JUCE_LINUX || JUCE_BSD
    if (nativeWindowHandle == nullptr)
        return false;

    // A connection of its own, as for the frame's extents: asked only when the window's size changes.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    bool maximised = false;
    Atom type = 0;
    int format = 0;
    unsigned long numItems = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    const auto state = XInternAtom (display, "_NET_WM_STATE", True);
    const auto vertical = XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", True);
    const auto horizontal = XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", True);

    if (state != None
        && XGetWindowProperty (display, (Window) (juce::pointer_sized_uint) nativeWindowHandle, state, 0, 64, False,
                               XA_ATOM, &type, &format, &numItems, &bytesLeft, &data) == Success
        && data != nullptr && format == 32)
    {
        // Xlib hands 32-bit items over as longs.
        const auto* atoms = reinterpret_cast<const Atom*> (data);
        for (unsigned long i = 0; i < numItems; ++i)
            if (atoms[i] != None && (atoms[i] == vertical || atoms[i] == horizontal))
                maximised = true;
    }

    if (data != nullptr)
        XFree (data);

    XCloseDisplay (display);
    return maximised;
   #else
    return false;
   #endif
}
