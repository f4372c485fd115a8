// JUCE's own X11 declarations (the display it reads from and its lock).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "X11EventQueueWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

void X11EventQueueWake::wakeIfEventsWait ([[maybe_unused]] juce::Component& shownComponent)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto window = (::Window) (juce::pointer_sized_uint) shownComponent.getWindowHandle();
    if (display == nullptr || window == 0)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only looks at the queue: no request goes to the server.
    if (XEventsQueued (display, QueuedAlready) == 0)
        return;

    // A client message of a type that no part of JUCE handles; it comes back
    // over the connection and makes it readable.
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = window;
    wake.xclient.message_type = XInternAtom (display, "KESTROVAN_EVENT_QUEUE_WAKE", False);
    wake.xclient.format = 32;
    XSendEvent (display, window, False, NoEventMask, &wake);
    XFlush (display);
   #endif
}
