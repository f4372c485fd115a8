// JUCE's own X11 declarations (its display and its lock); kept out of the
// tests' files, whose DSP headers clash with X11's macros.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "JucesEventQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

int JucesEventQueue::readArrivedEventsIntoTheQueue()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return 0;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync (display, False);
    return XEventsQueued (display, QueuedAlready);
}
