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

/** The stored pixel size of an embedded PNG (read from its header, nothing
    decoded); (0, 0) when there is no such image. */
juce::Point<int> getArtworkSize (const std::string& imageName);

/** The size at which artwork of sourceSize is shown when it is fitted, with its
    proportions, into area on a display of the given scale: never more than its
    stored size. */
juce::Point<int> getShownArtworkSize (juce::Point<int> sourceSize, juce::Rectangle<float> area, float displayScale);

/** An embedded PNG decoded straight to the given size (sampled as the
    renderer samples the large image when it draws it scaled), kept in the
    image cache for that size. A size at or
    above the stored one gives getCachedImage's full-size image. The full-size
    pixels are never held: rows are read and shrunk one by one. */
juce::Image getCachedImageAtSize (std::string imageName, juce::Point<int> size);

/** Rows [firstRow, firstRow + rows) of a PNG, shrunk to size (at most rows
    high and the image wide). Invalid on damaged or unreadable data. */
juce::Image decodePngRowsAtSize (const void* data, size_t size, int firstRow, int rows, juce::Point<int> targetSize);
