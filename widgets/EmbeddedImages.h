#pragma once

#include <string>
#include <utility>
#include <juce_graphics/juce_graphics.h>

/** The bytes of an embedded resource found by its exact name, or (null, 0).
    A missing name prints "File not found: <name>" on standard output. */
std::pair<const char*, int> findEmbeddedResource (const char* resourceName);

/** An embedded PNG decoded once into JUCE's process-wide image cache. The name
    is the file name without extension ("kestrovan_knob_cap" finds the resource
    "kestrovan_knob_cap_png"). Invalid when there is no such image; safe to call
    from any thread. */
juce::Image getCachedImage (std::string imageName);

/** The key under which getCachedImage keeps an image in JUCE's image cache. */
juce::int64 getCachedImageKey (const std::string& imageName);
