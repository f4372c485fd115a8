/*
 * Decodes 8-bit RGB or RGBA PNG data row by row without holding the whole image. parse walks the
 * chunks once, recording each IDAT's position in the concatenated compressed stream (as pointers
 * into the caller's buffer), the header fields and an optional segment index. Inflation uses zlib
 * in raw mode, so it can start at stream offset 2 or at any indexed offset. Each row is inflated
 * into current, unfiltered against previous, then the two buffers are swapped. seekToRow chooses
 * between restarting at a segment and continuing forwards, and readRow widens RGB to RGBA.
 */
#include "PngRowReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    constexpr uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    // PNG stores its integers most significant byte first.
    uint32_t bigEndian32 (const uint8_t* p) noexcept
    {
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
    }

    bool isType (const uint8_t* type, const char* name) noexcept
    {
        return std::memcmp (type, name, 4) == 0;
    }

   #if defined (__SSE2__)
    // negative is all ones in lanes below zero; xor with it and adding 1 negates those lanes. For
    // -3: xor gives 2, the shifted mask adds 1, giving 3.
    __m128i absolute (__m128i x) noexcept
    {
        const auto negative = _mm_cmplt_epi16 (x, _mm_setzero_si128());
        return _mm_add_epi16 (_mm_xor_si128 (x, negative), _mm_srli_epi16 (negative, 15));
    }

    // Condition lanes are all ones or all zeros, so this picks whole lanes.
    __m128i select (__m128i condition, __m128i whenTrue, __m128i whenFalse) noexcept
    {
        return _mm_or_si128 (_mm_and_si128 (condition, whenTrue), _mm_andnot_si128 (condition, whenFalse));
    }

    /** The Paeth filter undone for four bytes per pixel, one pixel (as four
        16-bit lanes) at a time: the most common filter of the artwork, and the
        slowest one byte by byte. */
    void undoPaethFourBytes (uint8_t* row, const uint8_t* above, size_t bytes) noexcept
    {
        const auto zero = _mm_setzero_si128();
        // Widening to 16 bits lets differences (±255) and their sum (±510) be formed without
        // wrapping.
        auto load = [zero] (const uint8_t* p)
        {
            int32_t v;
            std::memcpy (&v, p, 4);
            return _mm_unpacklo_epi8 (_mm_cvtsi32_si128 (v), zero);
        };

        // Left and upper-left start at zero, since bytes before the first pixel count as zero in
        // PNG filters.
        __m128i left = zero, upLeft = zero;
        for (size_t i = 0; i + 4 <= bytes; i += 4)
        {
            const auto up = load (above + i);
            const auto raw = load (row + i);
            const auto towardsUp = _mm_sub_epi16 (up, upLeft);     // p - a
            const auto towardsLeft = _mm_sub_epi16 (left, upLeft); // p - b
            const auto pa = absolute (towardsUp);
            const auto pb = absolute (towardsLeft);
            const auto pc = absolute (_mm_add_epi16 (towardsUp, towardsLeft));
            // Ties favour left, then up, then upper-left, the same order as the scalar paeth
            // below.
            const auto smallest = _mm_min_epi16 (pc, _mm_min_epi16 (pa, pb));
            const auto predictor = select (_mm_cmpeq_epi16 (smallest, pa), left,
                                           select (_mm_cmpeq_epi16 (smallest, pb), up, upLeft));
            // Masking to 8 bits makes the sum wrap modulo 256, as the byte-wise loop does.
            const auto value = _mm_and_si128 (_mm_add_epi16 (raw, predictor), _mm_set1_epi16 (0xff));
            const auto packed = _mm_cvtsi128_si32 (_mm_packus_epi16 (value, value));
            std::memcpy (row + i, &packed, 4);
            // The reconstructed pixel is the left neighbour of the next one, and this pixel's up
            // becomes its upper-left.
            left = value;
            upLeft = up;
        }
    }
   #endif

    // Example: a=10, b=20, c=15 gives p=15, pa=5, pb=5, pc=0, so c is returned; ties between a and
    // b go to a.
    uint8_t paeth (int a, int b, int c) noexcept
    {
        const auto p = a + b - c;
        const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
        if (pa <= pb && pa <= pc)
            return (uint8_t) a;
        return (uint8_t) (pb <= pc ? b : c);
    }
}

PngRowReader::PngRowReader (const void* data, size_t size)
{
    // The two row buffers hold the filter byte plus one row; previous starts zeroed because PNG
    // treats the row above the first as zeros.
    readable = data != nullptr && parse (static_cast<const uint8_t*> (data), size);
    if (readable)
    {
        current.assign (rowBytes + 1, 0);
        previous.assign (rowBytes + 1, 0);
    }
}

PngRowReader::~PngRowReader()
{
    // inflateEnd is needed only once inflateInit2 has succeeded.
    if (streamReady)
        inflateEnd (&stream);
}

bool PngRowReader::readSize (const void* data, size_t size, int& w, int& h)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    // IHDR must be the first chunk: its length at 8, its type at 12, width at 16, height at 20, so
    // 24 bytes are needed.
    if (bytes == nullptr || size < 24 || std::memcmp (bytes, signature, 8) != 0 || ! isType (bytes + 12, "IHDR"))
        return false;

    w = (int) bigEndian32 (bytes + 16);
    h = (int) bigEndian32 (bytes + 20);
    // A stored value of 2^31 or more turns negative after the cast and is rejected.
    return w > 0 && h > 0;
}

bool PngRowReader::isOtherKindOfPng (const void* data, size_t size)
{
    int w = 0, h = 0;
    // The 13-byte IHDR body runs from offset 16 to 29, so bytes up to the interlace byte exist.
    if (! readSize (data, size, w, h) || size < 29)
        return false;

    const auto* header = static_cast<const uint8_t*> (data) + 16;
    const auto bitDepth = header[8], colourType = header[9], interlace = header[12];
    return bitDepth != 8 || (colourType != 2 && colourType != 6) || interlace != 0;
}

bool PngRowReader::parse (const uint8_t* data, size_t size)
{
    if (size < 8 || std::memcmp (data, signature, 8) != 0)
        return false;

    bool haveHeader = false;
    // Each chunk is a 4-byte length, a 4-byte type, the body and a 4-byte CRC (never checked),
    // hence length + 12.
    for (size_t at = 8; at + 12 <= size;)
    {
        const auto length = (size_t) bigEndian32 (data + at);
        const auto* type = data + at + 4;
        const auto* body = data + at + 8;
        // Written as a subtraction so that a huge length cannot overflow at + length.
        if (length > size - at - 12)
            return false;

        if (isType (type, "IHDR"))
        {
            if (length != 13)
                return false;
            width = (int) bigEndian32 (body);
            height = (int) bigEndian32 (body + 4);
            const auto bitDepth = body[8], colourType = body[9];
            const auto compression = body[10], filter = body[11], interlace = body[12];
            if (bitDepth != 8 || (colourType != 2 && colourType != 6) || compression != 0 || filter != 0 || interlace != 0)
                return false;
            // Caps width at 65536 and height at 1048576.
            if (width <= 0 || height <= 0 || width > (1 << 16) || height > (1 << 20))
                return false;
            channels = colourType == 6 ? 4 : 3;
            rowBytes = (size_t) width * (size_t) channels;
            haveHeader = true;
        }
        else if (isType (type, "IDAT"))
        {
            // Each span records where its bytes start in the concatenated stream, which startAt
            // needs to map an offset back to a span.
            idat.push_back ({ body, length, streamSize });
            streamSize += length;
        }
        else if (isType (type, "sgIX") && length >= 8)
        {
            // The first word is rows per segment; each following word is one segment's offset in
            // the concatenated stream.
            rowsPerSegment = (int) bigEndian32 (body);
            for (size_t i = 4; i + 4 <= length; i += 4)
                segmentOffsets.push_back (bigEndian32 (body + i));
        }
        else if (isType (type, "IEND"))
        {
            // Anything after IEND is ignored.
            break;
        }

        at += length + 12;
    }

    // At least the two zlib header bytes are needed.
    if (! haveHeader || streamSize < 2)
        return false;

    // An index that does not fit the image is ignored: reading starts at the top.
    const auto segments = rowsPerSegment > 0 ? (size_t) ((height + rowsPerSegment - 1) / rowsPerSegment) : 0;
    // The first segment must begin right after the two-byte zlib header, where raw inflation of
    // the top starts.
    const auto fits = segments > 0 && segmentOffsets.size() == segments && segmentOffsets.front() == 2
                      && std::is_sorted (segmentOffsets.begin(), segmentOffsets.end())
                      && segmentOffsets.back() < streamSize;
    if (! fits)
    {
        rowsPerSegment = 0;
        segmentOffsets.clear();
    }

    // The zlib header: deflate, no preset dictionary.
    const auto cmf = idat.front().size > 0 ? idat.front().data[0] : 0;
    // The flag byte may open the second IDAT when the first holds a single byte.
    const auto flg = idat.front().size > 1 ? idat.front().data[1] : (idat.size() > 1 && idat[1].size > 0 ? idat[1].data[0] : 0);
    // Checks compression method 8, the header check (CMF*256+FLG divisible by 31) and a clear
    // preset-dictionary bit.
    return (cmf & 0x0f) == 8 && (((cmf << 8) | flg) % 31) == 0 && (flg & 0x20) == 0;
}

// Reuses an open stream through inflateReset rather than creating a new one, then points it at the
// byte holding streamOffset.
bool PngRowReader::startAt (size_t streamOffset, int row)
{
    if (! streamReady)
    {
        stream = {};
        if (inflateInit2 (&stream, -15) != Z_OK) // raw: the zlib header is skipped, the checksum never read
            return false;
        streamReady = true;
    }
    else if (inflateReset (&stream) != Z_OK)
    {
        return false;
    }

    spanIndex = 0;
    // Finds the last span starting at or before the offset.
    while (spanIndex + 1 < idat.size() && idat[spanIndex + 1].streamStart <= streamOffset)
        ++spanIndex;

    const auto& span = idat[spanIndex];
    const auto within = streamOffset - span.streamStart;
    stream.next_in = const_cast<Bytef*> (span.data + within);
    stream.avail_in = (uInt) (span.size - within);
    // A segment's first row uses no earlier row, and row 0 sees zeros, so previous is cleared.
    std::fill (previous.begin(), previous.end(), 0);
    nextRow = row;
    return true;
}

bool PngRowReader::seekToRow (int row)
{
    if (! readable || row < 0 || row >= height)
        return false;

    const auto segment = rowsPerSegment > 0 ? row / rowsPerSegment : 0;
    const auto segmentRow = segment * rowsPerSegment;
    // Continues only when the open stream sits between the segment start and the target. With 100
    // rows per segment, at row 150: seeking 180 inflates 30 rows; seeking 120 restarts at segment
    // 1 and skips 20 rows. Without an index a backward seek restarts at the top.
    const auto goOn = streamReady && nextRow <= row && nextRow >= segmentRow && nextRow > 0;
    // The index check in parse guarantees one offset per segment, so this lookup stays in bounds.
    if (! goOn && ! startAt (rowsPerSegment > 0 ? segmentOffsets[(size_t) segment] : 2, segmentRow))
        return false;

    while (nextRow < row)
        if (! inflateRow())
            return false;

    return true;
}

bool PngRowReader::readRow (uint8_t* rgba)
{
    // The first read without a seek starts the stream at the top.
    if (! readable || nextRow >= height || (nextRow == 0 && ! streamReady && ! startAt (2, 0)))
        return false;

    if (! inflateRow())
        return false;

    const auto* row = previous.data() + 1; // inflateRow leaves the finished row there
    if (channels == 4)
    {
        std::memcpy (rgba, row, rowBytes);
        return true;
    }

    // RGB rows gain an opaque alpha byte per pixel.
    for (int x = 0; x < width; ++x, row += 3, rgba += 4)
    {
        rgba[0] = row[0];
        rgba[1] = row[1];
        rgba[2] = row[2];
        rgba[3] = 255;
    }
    return true;
}

// Fills the filter byte plus one row, moving to the next span whenever the current one runs dry.
bool PngRowReader::inflateRow()
{
    if (! streamReady || nextRow >= height)
        return false;

    stream.next_out = current.data();
    stream.avail_out = (uInt) current.size();

    while (stream.avail_out > 0)
    {
        if (stream.avail_in == 0)
        {
            if (++spanIndex >= idat.size())
                return false;
            stream.next_in = const_cast<Bytef*> (idat[spanIndex].data);
            stream.avail_in = (uInt) idat[spanIndex].size;
            continue;
        }

        const auto result = inflate (&stream, Z_NO_FLUSH);
        // A stream that ends before the row is full is truncated data.
        if (result == Z_STREAM_END && stream.avail_out > 0)
            return false;
        // Z_BUF_ERROR means no progress was possible; the loop then supplies more input.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return false;
    }

    unfilterRow();
    // The finished row becomes the row above the next one, and its old buffer is reused.
    std::swap (current, previous);
    ++nextRow;
    return true;
}

void PngRowReader::unfilterRow()
{
    auto* row = current.data() + 1;
    const auto* above = previous.data() + 1;
    const auto n = rowBytes;
    // Filters work per byte with the left neighbour bpp bytes back; for the first pixel that
    // neighbour counts as zero.
    const auto bpp = (size_t) channels;

    switch (current[0])
    {
        case 1: // Sub
            for (size_t i = bpp; i < n; ++i)
                row[i] = (uint8_t) (row[i] + row[i - bpp]);
            break;
        case 2: // Up
            for (size_t i = 0; i < n; ++i)
                row[i] = (uint8_t) (row[i] + above[i]);
            break;
        case 3: // Average
            for (size_t i = 0; i < bpp; ++i)
                row[i] = (uint8_t) (row[i] + (above[i] >> 1));
            for (size_t i = bpp; i < n; ++i)
                row[i] = (uint8_t) (row[i] + ((row[i - bpp] + above[i]) >> 1));
            break;
        case 4: // Paeth
           #if defined (__SSE2__)
            if (bpp == 4)
            {
                undoPaethFourBytes (row, above, n);
                break;
            }
           #endif
            for (size_t i = 0; i < bpp; ++i)
                row[i] = (uint8_t) (row[i] + above[i]);
            for (size_t i = bpp; i < n; ++i)
                row[i] = (uint8_t) (row[i] + paeth (row[i - bpp], above[i], above[i - bpp]));
            break;
        default: // None, or an unknown filter read as None
            break;
    }
}
