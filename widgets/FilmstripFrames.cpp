/*
 * Keeps one process-wide registry of frame sets, keyed by image name, frame count and shown size,
 * and decodes each frame only on first request, under the set's own lock. get builds a set from
 * the embedded "<name>_png" resource the first time a key is asked for, and releaseUnused drops
 * sets that only the registry still holds. getFrame picks one of three decoders: a whole-image
 * load for PNGs the row reader cannot read, a direct read of one frame's rows when the artwork has
 * a segment index, or an in-order read from the top that keeps every frame it passes.
 */
#include "FilmstripFrames.h"

#include <map>

#include "SampledRowScaler.h"
#include "EmbeddedImages.h"

namespace
{
    std::mutex registryLock;
    std::map<std::string, std::shared_ptr<FilmstripFrames>> registry;
}

void FilmstripFrames::releaseUnused()
{
    const std::scoped_lock locked (registryLock);
    // A use count of 1 means the map holds the only reference, so no knob uses that set any more.
    for (auto entry = registry.begin(); entry != registry.end();)
        entry = entry->second.use_count() == 1 ? registry.erase (entry) : std::next (entry);
}

std::shared_ptr<FilmstripFrames> FilmstripFrames::get (const std::string& imageName, int frameCount, juce::Point<int> frameSize)
{
    // For example "knob@100:64x64"; the raw frameCount goes into the key, before the constructor
    // raises it to at least 1.
    const auto key = imageName + "@" + std::to_string (frameCount) + ":" + std::to_string (frameSize.x) + "x" + std::to_string (frameSize.y);
    const std::scoped_lock locked (registryLock);
    if (const auto existing = registry.find (key); existing != registry.end())
        return existing->second;

    const auto resourceName = imageName + "_png";
    const auto [data, bytes] = findEmbeddedResource (resourceName.c_str());
    if (data == nullptr)
        return {};

    auto frames = std::make_shared<FilmstripFrames> (data, (size_t) bytes, frameCount, frameSize);
    registry[key] = frames;
    return frames;
}

FilmstripFrames::FilmstripFrames (const char* bytes, size_t byteCount, int count, juce::Point<int> shownSize)
    : data (bytes), size (byteCount), frameCount (juce::jmax (1, count)), reader (bytes, byteCount)
{
    int width = 0, height = 0;
    PngRowReader::readSize (bytes, byteCount, width, height);
    // A 128 by 12800 strip of 100 frames gives frames of 128 by 128; if readSize leaves the sizes
    // at 0, getFrame returns invalid for every index.
    storedFrameSize = { width, height / frameCount };
    // The shown size is clamped to 1 through the stored size, so frames are never enlarged: asking
    // 300 of a 128 frame gives 128, and asking 0 gives 1.
    frameSize = { juce::jlimit (1, juce::jmax (1, storedFrameSize.x), shownSize.x),
                  juce::jlimit (1, juce::jmax (1, storedFrameSize.y), shownSize.y) };
    frames.resize ((size_t) frameCount);
}

int FilmstripFrames::countDecodedFrames() const
{
    const std::scoped_lock locked (lock);
    int count = 0;
    for (const auto& frame : frames)
        count += frame.isValid() ? 1 : 0;
    return count;
}

juce::Image FilmstripFrames::getFrame (int index)
{
    // frameCount and storedFrameSize never change after construction, so this check runs before
    // the lock is taken.
    if (index < 0 || index >= frameCount || storedFrameSize.y <= 0)
        return {};

    const std::scoped_lock locked (lock);
    // The reference stays valid because the vector is sized once in the constructor;
    // decodeInOrderUpTo fills this same slot, and an invalid image is returned if it fails.
    auto& frame = frames[(size_t) index];
    if (frame.isValid())
        return frame;

    if (! reader.isReadable())
        frame = PngRowReader::isOtherKindOfPng (data, size) ? decodeFromWholeImage (index) : juce::Image();
    else if (reader.getRowsPerSegment() > 0)
        frame = decodePngRowsAtSize (data, size, index * storedFrameSize.y, storedFrameSize.y, frameSize);
    else
        decodeInOrderUpTo (index);

    return frame;
}

bool FilmstripFrames::decodeInOrderUpTo (int index)
{
    // Goes on from where the last frame ended, or starts again at the top.
    auto first = reader.getNextRow() / storedFrameSize.y;
    // With 128-row frames, a next row of 384 resumes at frame 3 when index is 5; for index 2, or
    // for a next row of 400 left mid-frame, reading restarts at frame 0.
    if (reader.getNextRow() % storedFrameSize.y != 0 || first > index)
        first = 0;
    if (! reader.seekToRow (first * storedFrameSize.y))
        return false;

    // One row of the stored width at four bytes per pixel.
    std::vector<uint8_t> row ((size_t) storedFrameSize.x * 4);
    for (auto k = first; k <= index; ++k)
    {
        juce::Image image (juce::Image::ARGB, frameSize.x, frameSize.y, false, juce::SoftwareImageType());
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            SampledRowScaler scaler (storedFrameSize.x, storedFrameSize.y, pixels);
            // Every row of the frame is read, to reach the next; the scaler takes those it samples from.
            for (int y = 0; y < storedFrameSize.y; ++y)
            {
                // A failed read returns at once: frames finished earlier stay stored, and the one
                // in progress is dropped.
                if (! reader.readRow (row.data()))
                    return false;
                if (y >= scaler.getFirstSourceRow())
                    scaler.addRow (row.data());
            }
        }
        // A frame that is already decoded is kept, not replaced.
        if (! frames[(size_t) k].isValid())
            frames[(size_t) k] = image;
    }
    return true;
}

juce::Image FilmstripFrames::decodeFromWholeImage (int index)
{
    // Decoded at full size once and kept for every later frame of this set.
    if (! wholeImage.isValid())
        wholeImage = juce::ImageFileFormat::loadFrom (data, size);
    if (! wholeImage.isValid())
        return {};

    return wholeImage.getClippedImage ({ 0, index * storedFrameSize.y, storedFrameSize.x, storedFrameSize.y })
        .rescaled (frameSize.x, frameSize.y, juce::Graphics::highResamplingQuality);
}
