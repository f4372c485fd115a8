/*
 * Shrinks a source that arrives row by row, as RGBA, into a band of an ARGB bitmap by bilinear
 * sampling. The constructor first computes one Tap for each target column and row and clamps the
 * band. The caller then passes source rows to addRow, starting at getFirstSourceRow. addRow
 * premultiplies each row it needs into the two buffers, upper and lower. Whenever both rows for a
 * target row are held, emitRow writes that target row.
 */
#include "SampledRowScaler.h"

std::vector<SampledRowScaler::Tap> SampledRowScaler::taps (int sourceSize, int targetSize)
{
    // The renderer maps each pixel's centre back into the source, in 1/256
    // steps, half a pixel back: the left (upper) pixel and the blend towards the next.
    std::vector<Tap> result;
    const auto scale = (double) sourceSize / (double) targetSize;
    for (int i = 0; i < targetSize; ++i)
    {
        // Example with source 4 and target 2 (scale 2): i=0 gives 256-128=128, so {0,128}; i=1
        // gives 768-128=640, so {2,128}.
        const auto position = (int) ((i + 0.5) * scale * 256.0) - 128;
        // Pixels that map at or before the first pixel's centre take it alone. With equal sizes,
        // i=0 gives exactly 0.
        if (position <= 0)
            result.push_back ({ 0, 0 });
        else if ((position >> 8) >= sourceSize - 1)
            result.push_back ({ sourceSize - 1, 0 });
        else
            result.push_back ({ position >> 8, position & 255 });
    }
    return result;
}

SampledRowScaler::SampledRowScaler (int sourceW, int sourceH, const juce::Image::BitmapData& target, int firstTargetRow,
                                    int endTargetRow)
    : sourceWidth (sourceW), sourceHeight (sourceH), targetWidth (target.width),
      pixels (target),
      columns (taps (sourceW, target.width)), rows (taps (sourceH, target.height))
{
    jassert (target.width <= sourceWidth && target.height <= sourceHeight);
    // An endTargetRow of -1 means the full height. The band is clamped so that endRow is never
    // below targetRow.
    targetRow = juce::jlimit (0, target.height, firstTargetRow);
    endRow = endTargetRow < 0 ? target.height : juce::jlimit (targetRow, target.height, endTargetRow);
    // An empty band starts at sourceHeight, so no source row is asked for.
    sourceRow = targetRow < endRow ? rows[(size_t) targetRow].index : sourceHeight;
    upper.resize ((size_t) sourceWidth * 4);
    lower.resize ((size_t) sourceWidth * 4);
}

void SampledRowScaler::addRow (const uint8_t* rgba)
{
    if (isComplete())
        return;

    // Every call counts one source row. Rows above the next tap's index are skipped without being
    // buffered.
    const auto row = sourceRow++;
    const auto& next = rows[(size_t) targetRow];
    if (row < next.index)
        return; // between the rows any target pixel samples

    // Kept as the renderer keeps a decoded image: premultiplied, as its loader rounds.
    std::swap (upper, lower);
    upperIndex = lowerIndex;
    lowerIndex = row;
    auto* out = lower.data();
    for (int x = 0; x < sourceWidth; ++x, rgba += 4, out += 4)
    {
        // The RGBA bytes are reordered into PixelARGB's (alpha, red, green, blue) constructor
        // before premultiplying.
        juce::PixelARGB pixel (rgba[3], rgba[0], rgba[1], rgba[2]);
        pixel.premultiply();
        std::memcpy (out, &pixel, 4);
    }

    // A loop, so that every target row whose source rows are now both held is written before the
    // next source row arrives.
    while (targetRow < endRow)
    {
        const auto& tap = rows[(size_t) targetRow];
        const auto lastNeeded = tap.fraction > 0 ? tap.index + 1 : tap.index;
        if (lastNeeded > row)
            break;
        emitRow (tap);
    }
}

void SampledRowScaler::emitRow (const Tap& tap)
{
    // The upper row is the one kept before the last, unless the tap needs only the last.
    const auto* top = tap.index == lowerIndex ? lower.data() : upper.data();
    // With no vertical blend, bottom is top and the lower-weight terms are zero.
    const auto* bottom = tap.fraction > 0 ? lower.data() : top;
    const auto fy = (uint32_t) tap.fraction;

    auto* line = pixels.getLinePointer (targetRow);
    for (int x = 0; x < targetWidth; ++x, line += pixels.pixelStride)
    {
        const auto& column = columns[(size_t) x];
        const auto fx = (uint32_t) column.fraction;
        // With no horizontal blend the step is 0, so the clamped last column never reads the pixel
        // after it.
        const auto step = fx > 0 ? 4 : 0;
        const auto* a = top + 4 * column.index;
        const auto* b = bottom + 4 * column.index;
        const uint32_t weights[4] = { (256 - fx) * (256 - fy), fx * (256 - fy), fx * fy, (256 - fx) * fy };
        for (int channel = 0; channel < 4; ++channel)
        {
            // The weights always sum to 65536. Adding 32768 rounds to nearest. Example: fx=128,
            // fy=0, a values 100 and 201 give (32768+3276800+6586368)>>16 = 151.
            const auto sum = 256u * 128u + weights[0] * a[channel] + weights[1] * a[channel + step]
                             + weights[2] * b[channel + step] + weights[3] * b[channel];
            line[channel] = (uint8_t) (sum >> 16);
        }
    }
    // Advancing targetRow is what ends addRow's loop and eventually makes isComplete true.
    ++targetRow;
}
