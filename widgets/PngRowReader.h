#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

/** Reads an embedded PNG row by row, without ever holding the whole decoded
    image: the artwork is large and is shown much smaller than it is stored.

    Reads 8-bit RGB and RGBA images without interlacing (what the artwork tools
    write); anything else reports isReadable() false and is left to JUCE's own
    loader. Rows come out as RGBA with straight (not premultiplied) alpha.

    An image may carry a segment index (a private "sgIX" chunk written by the
    artwork tools): the compressed stream is flushed at every segment's first
    row, whose filter looks at no earlier row, so reading can start at any
    segment and a filmstrip frame is read without inflating the frames above it.
    Without the index, reading starts at the top. */
class PngRowReader
{
public:
    PngRowReader (const void* data, size_t size);
    ~PngRowReader();

    PngRowReader (const PngRowReader&) = delete;
    PngRowReader& operator= (const PngRowReader&) = delete;

    bool isReadable() const noexcept { return readable; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    /** Rows per segment of the index; 0 without one. */
    int getRowsPerSegment() const noexcept { return rowsPerSegment; }

    /** Positions the reader so that the next row read is this one: from the
        nearest indexed segment at or above it (or the top), skipping rows up to
        it, or on from the current position when that is nearer. */
    bool seekToRow (int row);

    /** The next row as width x 4 bytes of RGBA; false on damaged data or past the end. */
    bool readRow (uint8_t* rgba);

    int getNextRow() const noexcept { return nextRow; }

    /** True for a PNG whose header names a kind of image this reader does not
        read (another bit depth, colour type or interlacing): JUCE's loader
        reads it. Damaged data is not such a kind. */
    static bool isOtherKindOfPng (const void* data, size_t size);

    /** Just the size from the header; false when the data is no PNG. */
    static bool readSize (const void* data, size_t size, int& width, int& height);

private:
    struct Span
    {
        const uint8_t* data;
        size_t size, streamStart;
    };

    bool parse (const uint8_t* data, size_t size);
    bool startAt (size_t streamOffset, int row);
    bool inflateRow();
    void unfilterRow();

    std::vector<Span> idat;
    size_t streamSize = 0;
    std::vector<uint32_t> segmentOffsets;
    int rowsPerSegment = 0;

    int width = 0, height = 0, channels = 0;
    size_t rowBytes = 0;
    bool readable = false;

    z_stream stream {};
    bool streamReady = false;
    size_t spanIndex = 0;
    int nextRow = 0;
    std::vector<uint8_t> current, previous; // filter byte + row
};
