/*
 * Loads PNG artwork embedded as binary resources and caches decoded images in juce::ImageCache
 * under 64-bit keys built from the name. getCachedImage decodes the full image.
 * getCachedImageAtSize decodes straight to a smaller size: it reads the PNG row by row through
 * PngRowReader into a SampledRowScaler, so the full-size pixels are never held. When the PNG has a
 * segment index, the target rows are split into up to four bands decoded on separate threads. PNGs
 * the row reader cannot read are decoded whole and rescaled. Requests at or above the stored size
 * return the full image.
 */
#include "EmbeddedImages.h"

#include <cstring>
#include <future>
#include <vector>
#include <iostream>

#include "SampledRowScaler.h"
#include "BinaryData.h"
#include "PngRowReader.h"

// Looks the name up by linear search. A null or unknown name prints a message and returns null
// with size 0.
std::pair<const char*, int> findEmbeddedResource (const char* resourceName)
{
    if (resourceName != nullptr)
    {
        for (int index = 0; index < BinaryData::namedResourceListSize; ++index)
        {
            if (std::strcmp (BinaryData::namedResourceList[index], resourceName) != 0)
                continue;

            int size = 0;
            if (const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[index], size))
                return { data, size };
            // A matching name whose data lookup fails ends the search as not found.
            break;
        }
    }

    std::cout << "File not found: " << (resourceName != nullptr ? resourceName : "") << std::endl;
    return { nullptr, 0 };
}

juce::int64 getCachedImageKey (const std::string& imageName)
{
    // A suffix of our own keeps these keys apart from anything else in the cache.
    return (juce::String (imageName) + "@kestrovan-embedded-png").hashCode64();
}

juce::Image getCachedImage (std::string imageName)
{
    const auto key = getCachedImageKey (imageName);

    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;

    // Resource names carry a _png suffix, so "logo" looks up "logo_png".
    const auto resourceName = imageName + "_png";
    const auto [data, size] = findEmbeddedResource (resourceName.c_str());
    if (data == nullptr)
        return {};

    image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    // Only valid images are cached, so a failed decode is tried again on the next call.
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);
    return image;
}

juce::Point<int> getArtworkSize (const std::string& imageName)
{
    const auto resourceName = imageName + "_png";
    const auto [data, size] = findEmbeddedResource (resourceName.c_str());
    int width = 0, height = 0;
    // Reads only the PNG's size, not its pixels. An unknown or unreadable resource gives (0, 0).
    if (data == nullptr || ! PngRowReader::readSize (data, (size_t) size, width, height))
        return {};
    return { width, height };
}

juce::Point<int> getShownArtworkSize (juce::Point<int> sourceSize, juce::Rectangle<float> area, float displayScale)
{
    if (sourceSize.x <= 0 || sourceSize.y <= 0 || area.isEmpty())
        return sourceSize;

    // fit is the smaller of the two ratios, so the artwork fits inside the area in physical
    // pixels. A 2000x1000 source in a 400x300 area at scale 2 gives min(0.4, 0.6) = 0.4, which is
    // shown at 800x400.
    const auto fit = juce::jmin ((double) area.getWidth() * displayScale / sourceSize.x,
                                 (double) area.getHeight() * displayScale / sourceSize.y);
    // Never enlarges: a fit of 1 or more keeps the source size.
    if (fit >= 1.0)
        return sourceSize;

    // Each side is clamped to at least 1 and at most the source side, so a tiny area never yields
    // an empty size.
    return { juce::jlimit (1, sourceSize.x, juce::roundToInt (sourceSize.x * fit)),
             juce::jlimit (1, sourceSize.y, juce::roundToInt (sourceSize.y * fit)) };
}

namespace
{
    /** Fills the band [firstTargetRow, endTargetRow) of image from rows
        [firstRow, firstRow + rows) of the PNG, with a reader of its own. */
    bool decodeBand (const void* data, size_t size, int firstRow, int rows, const juce::Image::BitmapData& pixels,
                     int firstTargetRow, int endTargetRow)
    {
        PngRowReader reader (data, size);
        // Each band's scaler is built for all the rows and reports the source row its band needs
        // first. The seek adds the overall firstRow to that.
        SampledRowScaler scaler (reader.getWidth(), rows, pixels, firstTargetRow, endTargetRow);
        if (! reader.seekToRow (firstRow + scaler.getFirstSourceRow()))
            return false;

        std::vector<uint8_t> row ((size_t) reader.getWidth() * 4);
        while (! scaler.isComplete())
        {
            if (! reader.readRow (row.data()))
                return false;
            scaler.addRow (row.data());
        }
        return true;
    }

    /** Source rows per band below which decoding side by side does not pay. */
    constexpr int rowsPerBand = 320;
    constexpr int mostBands = 4;
}

juce::Image decodePngRowsAtSize (const void* data, size_t size, int firstRow, int rows, juce::Point<int> targetSize)
{
    PngRowReader reader (data, size);
    // The target may not exceed the part being read: its width is checked against the PNG width
    // and its height against rows.
    if (! reader.isReadable() || rows <= 0 || firstRow < 0 || firstRow + rows > reader.getHeight()
        || targetSize.x <= 0 || targetSize.y <= 0 || targetSize.x > reader.getWidth() || targetSize.y > rows)
        return {};

    juce::Image image (juce::Image::ARGB, targetSize.x, targetSize.y, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    // With the segment index, bands of rows are read side by side: each holds
    // only its reader and a few rows, so this costs no more memory than one.
    const auto bands = reader.getRowsPerSegment() > 0 ? juce::jlimit (1, juce::jmin (mostBands, targetSize.y), rows / rowsPerBand) : 1;
    std::vector<std::future<bool>> others;
    for (int band = 1; band < bands; ++band)
        others.push_back (std::async (std::launch::async, [&, band]
        {
            // Band limits come from integer division, so the bands tile the target exactly: 100
            // rows in 3 bands gives [0,33), [33,66) and [66,100).
            return decodeBand (data, size, firstRow, rows, pixels, band * targetSize.y / bands, (band + 1) * targetSize.y / bands);
        }));

    // The calling thread decodes band 0 itself while the other bands run.
    auto complete = decodeBand (data, size, firstRow, rows, pixels, 0, targetSize.y / bands);
    for (auto& other : others)
        complete = other.get() && complete;

    return complete ? image : juce::Image();
}

juce::Image getCachedImageAtSize (std::string imageName, juce::Point<int> size)
{
    const auto stored = getArtworkSize (imageName);
    // A stored size that cannot be read, or a requested size at or above the stored size on either
    // side, falls back to the full-size image.
    if (stored.x <= 0 || size.x >= stored.x || size.y >= stored.y || size.x <= 0 || size.y <= 0)
        return getCachedImage (std::move (imageName));

    // The size is part of the key, so each requested size is cached apart from the full image and
    // from other sizes.
    const auto key = getCachedImageKey (imageName + "@" + std::to_string (size.x) + "x" + std::to_string (size.y));
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;

    const auto resourceName = imageName + "_png";
    const auto [data, bytes] = findEmbeddedResource (resourceName.c_str());
    // Reads all stored.y rows, so the whole artwork is shrunk to the requested size.
    image = decodePngRowsAtSize (data, (size_t) bytes, 0, stored.y, size);
    if (! image.isValid() && PngRowReader::isOtherKindOfPng (data, (size_t) bytes))
    {
        // A format the row reader does not read: JUCE decodes it whole, then it is shrunk.
        const auto whole = juce::ImageFileFormat::loadFrom (data, (size_t) bytes);
        if (whole.isValid())
            image = whole.rescaled (size.x, size.y, juce::Graphics::highResamplingQuality);
    }

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);
    return image;
}
