#pragma once

#include <cstdint>
#include <vector>

#include <cstring>

#include <juce_graphics/juce_graphics.h>

/** Shrinks an image that arrives row by row into a smaller one as the
    renderer's own drawing of the large image would: each target pixel blends
    the four source pixels around the point it maps to (premultiplied, in the
    renderer's fixed-point steps), so the artwork keeps the look it has always
    had when drawn scaled. Only the two source rows in use are kept, never the
    source. The target is at most the source's size. */
class SampledRowScaler
{
public:
    /** Fills target (the pixels of an ARGB image) from a source of the given
        size: all of its rows, or only the band [firstTargetRow, endTargetRow),
        so that bands can be filled side by side. Bands filled side by side
        share one BitmapData made before they start: making one tells the
        image's listeners, which JUCE does not guard against other threads. */
    SampledRowScaler (int sourceWidth, int sourceHeight, const juce::Image::BitmapData& target, int firstTargetRow = 0,
                      int endTargetRow = -1);

    /** The source row the band needs first: rows are given from this one on. */
    int getFirstSourceRow() const noexcept { return sourceRow; }

    /** The next source row: sourceWidth x 4 bytes of RGBA with straight alpha. */
    void addRow (const uint8_t* rgba);

    /** True once every target row of the band is written. */
    bool isComplete() const noexcept { return targetRow >= endRow; }

private:
    /** Where a target row or column samples: its first source pixel and the
        weight (0..255, in 1/256) of the one after it. */
    struct Tap
    {
        int index, fraction;
    };

    static std::vector<Tap> taps (int sourceSize, int targetSize);
    void emitRow (const Tap& tap);

    int sourceWidth, sourceHeight, targetWidth;
    const juce::Image::BitmapData& pixels;
    std::vector<Tap> columns, rows;
    std::vector<uint8_t> upper, lower; // premultiplied ARGB of source rows (index) and (index + 1)
    int upperIndex = -1, lowerIndex = -1;
    int sourceRow = 0, targetRow = 0, endRow = 0;
};
