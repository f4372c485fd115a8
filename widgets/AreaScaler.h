#pragma once

#include <cstdint>
#include <vector>

#include <juce_graphics/juce_graphics.h>

/** Shrinks an image that arrives row by row into a smaller one: each target
    pixel is the average of the source area it covers (premultiplied, so that
    transparent pixels do not darken their neighbours). Only two rows of sums
    are kept, never the source. The target is at most the source's size. */
class AreaScaler
{
public:
    /** Fills target (ARGB) from a source of the given size: all of its rows,
        or only the band [firstTargetRow, endTargetRow), so that bands can be
        filled side by side. */
    AreaScaler (int sourceWidth, int sourceHeight, juce::Image& target, int firstTargetRow = 0, int endTargetRow = -1);

    /** The source row the band needs first: rows are given from this one on. */
    int getFirstSourceRow() const noexcept { return sourceRow; }

    /** The next source row: sourceWidth x 4 bytes of RGBA with straight alpha. */
    void addRow (const uint8_t* rgba);

    /** True once every target row of the band is written. */
    bool isComplete() const noexcept { return targetRow >= endRow; }

private:
    void emitRow();

    int sourceWidth, sourceHeight, targetWidth, targetHeight;
    juce::Image::BitmapData pixels;
    double rowsPerTargetRow;
    float area;

    std::vector<int> firstColumn, columnCount;
    std::vector<float> columnWeights;
    std::vector<float> premultiplied, shrunk, sums, nextSums;

    int sourceRow = 0, targetRow = 0, endRow = 0;
};
