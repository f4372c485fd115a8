/*
 * Checks the artwork decoding helpers against JUCE's own PNG loader. Each case reads embedded PNG
 * bytes, decodes a band of rows or a filmstrip frame straight to a target size, and compares the
 * result within 2 against the whole image decoded, clipped to the same rows and rescaled with high
 * resampling quality. Other tests pin down the per-size image cache, how a shown size is fitted to
 * an area and display scale, and that every kind of damaged data yields an invalid image.
 */
#include <gtest/gtest.h>

#include "EmbeddedImages.h"
#include "FilmstripFrames.h"
#include "PngRowReader.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

namespace
{
    // Resources are looked up by the artwork name with "_png" appended; the pair is the data
    // pointer and its byte count.
    std::pair<const char*, int> resource (const std::string& name)
    {
        return findEmbeddedResource ((name + "_png").c_str());
    }

    /** The stored image decoded whole by JUCE's own PNG loader: the reference. */
    juce::Image decodedWhole (const std::string& name)
    {
        const auto [data, size] = resource (name);
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }
}

TEST (ArtworkDecoding, RowsShrunkWhileReadAreWhatTheRendererDrawsOfTheStoredImageAtThatSize)
{
    struct Case
    {
        const char* name;
        int firstRow, rows;
        juce::Point<int> size;
    };
    // The knob case starts at row 77 * 324, the top of frame 77 when each frame is 324 rows tall,
    // so it covers exactly that frame.
    const Case cases[] = {
        { "kestrovan_power_amp_bg", 0, 1345, { 424, 336 } },   // indexed, read from the top
        { "kestrovan_power_amp_bg", 640, 300, { 1000, 123 } },  // from a segment's middle
        { "kestrovan_power_amp_knob", 77 * 324, 324, { 69, 67 } }, // one filmstrip frame
        { "kestrovan_switch", 380, 380, { 117, 127 } },       // no index: read from the top
        { "kestrovan_diode", 0, 92, { 92, 92 } },             // stored size: only premultiplied
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " from row " + juce::String (c.firstRow));
        const auto [data, size] = resource (c.name);
        const auto shrunk = decodePngRowsAtSize (data, (size_t) size, c.firstRow, c.rows, c.size);
        ASSERT_TRUE (shrunk.isValid());
        // For bounds at the origin the bottom-right corner is the width and height, so this checks
        // the exact size asked for.
        ASSERT_EQ (shrunk.getBounds().getBottomRight(), c.size);

        const auto whole = decodedWhole (c.name);
        const auto reference = whole.getClippedImage ({ 0, c.firstRow, whole.getWidth(), c.rows }).rescaled (c.size.x, c.size.y, juce::Graphics::highResamplingQuality);
        EXPECT_LE (largestDifference (shrunk, reference), 2);
    }
}

TEST (ArtworkDecoding, ImagesAreCachedPerSizeAndNeverLargerThanStored)
{
    const auto stored = getArtworkSize ("kestrovan_cab");
    // 632 x 406 below is exactly a quarter of this stored size.
    ASSERT_EQ (stored, juce::Point<int> (2528, 1624));
    EXPECT_EQ (getArtworkSize ("no_such_artwork"), juce::Point<int> ());

    const auto small = getCachedImageAtSize ("kestrovan_cab", { 632, 406 });
    EXPECT_EQ (small.getBounds().getBottomRight(), juce::Point<int> (632, 406));
    // Equal pixel data means the second request returned the cached image instead of decoding
    // again.
    EXPECT_EQ (getCachedImageAtSize ("kestrovan_cab", { 632, 406 }).getPixelData(), small.getPixelData());
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (getCachedImageKey ("kestrovan_cab")).isValid())
        << "the stored size is never decoded for a smaller one";

    // Fitted into an area with its proportions, on a display of some scale; never above the stored size.
    EXPECT_EQ (getShownArtworkSize (stored, { 0.0f, 0.0f, 670.0f, 430.5f }, 1.0f), juce::Point<int> (670, 430));
    // Stored proportions are 2528 / 1624, about 1.557, so 670 wide needs 670 / 1.557 = 430.4 high,
    // within 430.5, giving 430; at scale 2 the area is 1340 x 861 device pixels and 860.8 rounds
    // to 861.
    EXPECT_EQ (getShownArtworkSize (stored, { 0.0f, 0.0f, 670.0f, 430.5f }, 2.0f), juce::Point<int> (1340, 861));
    // At scale 2 this area is 4000 x 2600 device pixels, larger than stored, so the stored size is
    // returned.
    EXPECT_EQ (getShownArtworkSize (stored, { 0.0f, 0.0f, 2000.0f, 1300.0f }, 2.0f), stored);
}

TEST (ArtworkDecoding, FilmstripFramesAreDecodedOnlyWhenAskedFor)
{
    struct Case
    {
        const char* name;
        int frames, asked, decodedAfter;
    };
    const Case cases[] = {
        { "kestrovan_power_amp_knob", 101, 77, 1 }, // indexed: the frame alone
        { "kestrovan_switch", 2, 1, 2 },             // not indexed: every frame above it on the way
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto [data, size] = resource (c.name);
        // Frames are decoded to 40 x 40; construction alone decodes none.
        FilmstripFrames frames (data, (size_t) size, c.frames, { 40, 40 });
        EXPECT_EQ (frames.countDecodedFrames(), 0);

        const auto frame = frames.getFrame (c.asked);
        ASSERT_TRUE (frame.isValid());
        EXPECT_EQ (frame.getBounds().getBottomRight(), juce::Point<int> (40, 40));
        EXPECT_EQ (frames.countDecodedFrames(), c.decodedAfter);
        EXPECT_EQ (frames.getFrame (c.asked).getPixelData(), frame.getPixelData()) << "decoded once";

        const auto stored = frames.getStoredFrameSize();
        const auto whole = decodedWhole (c.name);
        // The stored frame height places frame asked at row asked * height of the whole image.
        const auto reference = whole.getClippedImage ({ 0, c.asked * stored.y, stored.x, stored.y }).rescaled (40, 40, juce::Graphics::highResamplingQuality);
        EXPECT_LE (largestDifference (frame, reference), 2);
        // Frames run from 0 to frames - 1, so index frames is out of range.
        EXPECT_FALSE (frames.getFrame (c.frames).isValid());
    }
}

TEST (ArtworkDecoding, DamagedDataGivesNoImage)
{
    const auto [data, size] = resource ("kestrovan_power_amp_bg");
    const juce::MemoryBlock stored (data, (size_t) size);
    // A PNG starts with an 8-byte signature, so byte 8 is the high byte of the first chunk's
    // big-endian length; setting it to 0x7f makes that length far exceed the data.
    const auto firstChunkLength = (size_t) 8; // the header chunk's length field

    struct Case
    {
        const char* what;
        std::function<juce::MemoryBlock()> damage;
    };
    const Case cases[] = {
        { "cut in its image data", [&] { return juce::MemoryBlock (stored.getData(), stored.getSize() / 2); } },
        { "header only", [&] { return juce::MemoryBlock (stored.getData(), 40); } },
        { "nothing", [] { return juce::MemoryBlock(); } },
        { "a chunk longer than the file", [&] { auto copy = stored; copy[firstChunkLength] = 0x7f; return copy; } },
        { "no PNG", [&] { auto copy = stored; copy[1] = 'Q'; return copy; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto damaged = c.damage();
        EXPECT_FALSE (decodePngRowsAtSize (damaged.getData(), damaged.getSize(), 0, 1345, { 100, 79 }).isValid());
        FilmstripFrames frames (static_cast<const char*> (damaged.getData()), damaged.getSize(), 5, { 10, 10 });
        EXPECT_FALSE (frames.getFrame (4).isValid());
    }
}
