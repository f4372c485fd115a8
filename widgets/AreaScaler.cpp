#include "AreaScaler.h"

#include <cmath>

AreaScaler::AreaScaler (int sourceW, int sourceH, juce::Image& target, int firstTargetRow, int endTargetRow)
    : sourceWidth (sourceW), sourceHeight (sourceH),
      targetWidth (target.getWidth()), targetHeight (target.getHeight()),
      pixels (target, juce::Image::BitmapData::writeOnly),
      rowsPerTargetRow ((double) sourceH / (double) target.getHeight()),
      area ((float) (((double) sourceW / (double) target.getWidth()) * rowsPerTargetRow))
{
    jassert (targetWidth <= sourceWidth && targetHeight <= sourceHeight);
    targetRow = juce::jlimit (0, targetHeight, firstTargetRow);
    endRow = endTargetRow < 0 ? targetHeight : juce::jlimit (targetRow, targetHeight, endTargetRow);
    sourceRow = juce::jmin (sourceHeight - 1, (int) std::floor (targetRow * rowsPerTargetRow + 1.0e-9));

    // Which source columns each target column covers, and by how much.
    const auto columnsPerTarget = (double) sourceWidth / (double) targetWidth;
    for (int x = 0; x < targetWidth; ++x)
    {
        const auto from = x * columnsPerTarget, to = (x + 1) * columnsPerTarget;
        const auto first = (int) std::floor (from);
        const auto last = juce::jmin (sourceWidth, (int) std::ceil (to - 1.0e-9));
        firstColumn.push_back (first);
        columnCount.push_back (last - first);
        for (int column = first; column < last; ++column)
            columnWeights.push_back ((float) (juce::jmin (to, column + 1.0) - juce::jmax (from, (double) column)));
    }

    premultiplied.resize ((size_t) sourceWidth * 4);
    shrunk.resize ((size_t) targetWidth * 4);
    sums.assign ((size_t) targetWidth * 4, 0.0f);
    nextSums.assign ((size_t) targetWidth * 4, 0.0f);
}

void AreaScaler::addRow (const uint8_t* rgba)
{
    if (sourceRow >= sourceHeight || isComplete())
        return;

    for (int x = 0; x < sourceWidth; ++x, rgba += 4)
    {
        const auto alpha = (float) rgba[3];
        const auto scale = alpha * (1.0f / 255.0f);
        auto* p = premultiplied.data() + 4 * x;
        p[0] = (float) rgba[0] * scale;
        p[1] = (float) rgba[1] * scale;
        p[2] = (float) rgba[2] * scale;
        p[3] = alpha;
    }

    const auto* weight = columnWeights.data();
    for (int x = 0; x < targetWidth; ++x)
    {
        float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
        const auto* p = premultiplied.data() + 4 * firstColumn[(size_t) x];
        for (int i = 0; i < columnCount[(size_t) x]; ++i, p += 4)
        {
            const auto w = *weight++;
            r += w * p[0];
            g += w * p[1];
            b += w * p[2];
            a += w * p[3];
        }
        auto* s = shrunk.data() + 4 * x;
        s[0] = r, s[1] = g, s[2] = b, s[3] = a;
    }

    // The source row [y, y + 1) falls into this target row and perhaps the
    // next; a band's first row may also reach into the row above the band.
    const auto top = (double) sourceRow;
    const auto start = targetRow * rowsPerTargetRow;
    const auto boundary = (targetRow + 1) * rowsPerTargetRow;
    const auto here = (float) juce::jlimit (0.0, 1.0, juce::jmin (top + 1.0, boundary) - juce::jmax (top, start));
    const auto there = (float) juce::jlimit (0.0, 1.0, top + 1.0 - boundary);
    for (size_t i = 0; i < sums.size(); ++i)
    {
        sums[i] += here * shrunk[i];
        nextSums[i] += there * shrunk[i];
    }

    ++sourceRow;
    if ((double) sourceRow >= boundary - 1.0e-9 || sourceRow == sourceHeight)
    {
        emitRow();
        std::swap (sums, nextSums);
        std::fill (nextSums.begin(), nextSums.end(), 0.0f);
    }
}

void AreaScaler::emitRow()
{
    auto* line = pixels.getLinePointer (targetRow);
    const auto toLevel = [this] (float sum) { return (juce::uint8) juce::jlimit (0, 255, (int) (sum / area + 0.5f)); };
    for (int x = 0; x < targetWidth; ++x, line += pixels.pixelStride)
    {
        const auto* s = sums.data() + 4 * x;
        const auto alpha = toLevel (s[3]);
        reinterpret_cast<juce::PixelARGB*> (line)->setARGB (alpha, juce::jmin (alpha, toLevel (s[0])),
                                                             juce::jmin (alpha, toLevel (s[1])),
                                                             juce::jmin (alpha, toLevel (s[2])));
    }
    ++targetRow;
}
