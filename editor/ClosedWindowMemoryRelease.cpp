#include "ClosedWindowMemoryRelease.h"

#include <malloc.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "FilmstripFrames.h"

ClosedWindowMemoryRelease::~ClosedWindowMemoryRelease()
{
    // A window reopened meanwhile (a host that rebuilds its window, the same
    // window shown again) still finds its artwork in the cache and holds it then.
    juce::Timer::callAfterDelay (releaseDelayMs, []
    {
        juce::ImageCache::releaseUnusedImages();
        FilmstripFrames::releaseUnused();
        // Decoded artwork lies in large blocks that the C library would
        // otherwise keep in its arenas for later use.
        malloc_trim (0);
    });
}
