#pragma once

namespace juce { class Component; }

/** Gets the window system's events that wait unread to the windows.

    JUCE reads the X server's events when its connection becomes readable. An
    X call made elsewhere on the message thread (painting, a property read)
    also moves events that have arrived into Xlib's queue; the connection then
    stays quiet, and those events wait until another one arrives: a window
    resized by the window manager keeps its old layout until the mouse moves.
    A window calls this from a timer: when events wait in the queue, it sends
    its own window an event that means nothing, whose arrival has JUCE read
    the whole queue. Elsewhere than on X it does nothing. */
class X11EventQueueWake
{
public:
    /** Call on the message thread, with any component that is on the screen. */
    static void wakeIfEventsWait (juce::Component& shownComponent);
};
