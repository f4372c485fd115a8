#pragma once

/** JUCE's own connection to the X server, as the windows under test use it. */
namespace JucesEventQueue
{
    /** Makes a round trip on JUCE's connection, as painting may, which moves
        every event that has arrived into Xlib's queue without JUCE reading
        them; returns how many wait there. */
    int readArrivedEventsIntoTheQueue();
}
