/*
 * Tests that ArtworkLayerCache reproduces what painting the artwork directly produces, and keeps
 * it. draw is given the component bounds, a Source holding the artwork, area, placement flags and
 * shade, and a callback that paints the layer. The tests count callback calls to see when the
 * layer is painted again and read getPixels for the kept image. The first draw paints through the
 * callback directly and keeps nothing, the second paints once into kept pixels, and later draws
 * copy those pixels until the Source, the bounds or the display scale changes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ArtworkLayerCache.h"
#include "WidgetTestSupport.h"

namespace
{
    /** Noisy artwork with soft transparent edges, larger than where it is shown
        (as the panels' artwork is): resampling has work to do everywhere. */
    juce::Image makeArtwork (int width, int height, int seed)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        // A fixed seed makes each artwork reproducible, and different seeds give distinct artwork
        // for the change tests.
        juce::Random random (seed);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // edge is the distance to the nearest border, so alpha is 40 on the border and
                // rises by 30 per pixel inward, clamped to 255 from edge 8 on (40 + 30 * 8 = 280).
                const auto edge = juce::jmin (x, y, width - 1 - x, height - 1 - y);
                const auto alpha = (juce::uint8) juce::jmin (255, 40 + 30 * edge);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                      (juce::uint8) random.nextInt (256), alpha));
            }
        return image;
    }

    const juce::Colour windowColour { 10, 10, 10 };

    /** Paints over the window's colour into an image that reaches to the far corner of area. */
    juce::Image paintWindow (juce::Rectangle<int> area, float scale, std::function<void (juce::Graphics&)> paint)
    {
        // The image reaches from the origin to the area's far corner in device pixels, so painting
        // uses window coordinates; bounds (0, 0, 81, 61) at scale 2 give 162 x 122.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) area.getRight() * scale),
                           juce::roundToInt ((float) area.getBottom() * scale), true);
        juce::Graphics g (image);
        g.fillAll (windowColour);
        // Applied after the fill, the transform lets painting use logical coordinates while the
        // image holds device pixels, which is how a display scale reaches the layer.
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
        return image;
    }

    // Largest per-channel difference over a's size; b is read at the same coordinates, so it must
    // be at least as large.
    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            }
        return largest;
    }

    struct Showing
    {
        juce::Rectangle<float> area;
        juce::RectanglePlacement placement;
        /** 0 where the layer starts at the component's origin, as a panel's does; one
            level of rounding elsewhere, as when the whole window is painted elsewhere. */
        int tolerance;
    };
}

TEST (ArtworkLayer, DrawsWhatDirectPaintingDrawsAndKeepsItFromTheSecondPaintOn)
{
    const auto artwork = makeArtwork (420, 300, 7);
    const Showing cases[] = {
        { { 0.0f, 0.0f, 120.0f, 90.0f }, juce::RectanglePlacement::centred, 0 },
        { { 0.37f, 0.61f, 133.3f, 77.9f }, juce::RectanglePlacement::centred, 0 },
        { { 0.5f, 0.5f, 260.3f, 181.1f }, juce::RectanglePlacement::stretchToFit, 0 },
        { { -0.4f, 0.25f, 97.7f, 121.2f }, juce::RectanglePlacement::stretchToFit, 1 },
        { { 30.6f, 12.2f, 60.1f, 20.7f }, juce::RectanglePlacement::centred, 1 },
    };

    for (const auto& showing : cases)
    {
        SCOPED_TRACE (showing.area.toString());
        // For area (0.37, 0.61, 133.3, 77.9) the container is (0, 0, 134, 79), as the right edge
        // 133.67 and bottom 78.51 round up.
        const auto bounds = showing.area.getSmallestIntegerContainer();
        const auto direct = paintWindow (bounds, 1.0f, [&] (juce::Graphics& g) { g.drawImage (artwork, showing.area, showing.placement); });

        ArtworkLayerCache layer;
        int paints = 0;
        auto paintLayer = [&] (juce::Graphics& g)
        {
            ++paints;
            g.drawImage (artwork, showing.area, showing.placement);
        };
        const ArtworkLayerCache::Source source { artwork, showing.area, showing.placement.getFlags(), 0.0f };

        for (int repaint = 0; repaint < 4; ++repaint)
        {
            const auto shown = paintWindow (bounds, 1.0f, [&] (juce::Graphics& g) { layer.draw (g, bounds, source, paintLayer); });
            // The first draw must match direct painting exactly; later ones copy the kept pixels
            // and may differ by the case's tolerance.
            EXPECT_LE (largestDifference (shown, direct), repaint == 0 ? 0 : showing.tolerance);
            EXPECT_EQ (layer.getPixels().isValid(), repaint > 0);
        }
        // Directly, then once into the kept pixels; the later repaints copy them.
        EXPECT_EQ (paints, 2);
        EXPECT_EQ (layer.getPixels().getBounds(), bounds.withZeroOrigin());
    }
}

TEST (ArtworkLayer, PaintsAfreshWhenAnythingItIsPaintedFromChanges)
{
    const auto artwork = makeArtwork (200, 150, 1);
    const auto otherArtwork = makeArtwork (200, 150, 2);
    const ArtworkLayerCache::Source shown { artwork, { 0.2f, 0.3f, 80.0f, 60.0f }, juce::RectanglePlacement::centred, 0.0f };
    const juce::Rectangle<int> bounds (0, 0, 81, 61);

    struct Change
    {
        const char* what;
        ArtworkLayerCache::Source source;
        juce::Rectangle<int> bounds;
        float scale;
        bool paintsAfresh;
    };
    const Change changes[] = {
        { "nothing", shown, bounds, 1.0f, false },
        { "a sub-pixel move", { artwork, { 0.25f, 0.3f, 80.0f, 60.0f }, juce::RectanglePlacement::centred, 0.0f }, bounds, 1.0f, true },
        { "other artwork", { otherArtwork, shown.area, shown.placement, 0.0f }, bounds, 1.0f, true },
        { "another placement", { artwork, shown.area, juce::RectanglePlacement::stretchToFit, 0.0f }, bounds, 1.0f, true },
        { "a shade", { artwork, shown.area, shown.placement, 0.55f }, bounds, 1.0f, true },
        { "a larger component", shown, { 0, 0, 90, 70 }, 1.0f, true },
        { "a display scale", shown, bounds, 2.0f, true },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        ArtworkLayerCache layer;
        int paints = 0;
        // The callback only counts; what it paints plays no part in deciding when the layer is
        // painted again.
        auto paintLayer = [&] (juce::Graphics&) { ++paints; };
        for (int repaint = 0; repaint < 2; ++repaint)
            paintWindow (bounds, 1.0f, [&] (juce::Graphics& g) { layer.draw (g, bounds, shown, paintLayer); });
        ASSERT_EQ (paints, 2);
        ASSERT_TRUE (layer.getPixels().isValid());

        // Each change draws with its own bounds and scale, while the baseline used bounds at scale
        // 1.
        paintWindow (change.bounds, change.scale, [&] (juce::Graphics& g) { layer.draw (g, change.bounds, change.source, paintLayer); });
        EXPECT_EQ (paints, change.paintsAfresh ? 3 : 2);
        // Pixels of what is no longer shown are let go at once.
        EXPECT_EQ (layer.getPixels().isValid(), ! change.paintsAfresh);
    }
}

TEST (ArtworkLayer, KeepsTheDisplaysOwnPixelsOnAScaledDisplay)
{
    const auto artwork = makeArtwork (420, 300, 3);
    const juce::Rectangle<float> area (0.3f, 0.6f, 150.2f, 101.7f);
    // bounds is (0, 0, 151, 103), as 150.5 and 102.3 round up, so the kept pixels at scale 2 are
    // 302 x 206.
    const auto bounds = area.getSmallestIntegerContainer();
    auto paintDirect = [&] (juce::Graphics& g) { g.drawImage (artwork, area, juce::RectanglePlacement::centred); };

    ArtworkLayerCache layer;
    const ArtworkLayerCache::Source source { artwork, area, juce::RectanglePlacement::centred, 0.0f };
    paintWindow (bounds, 2.0f, [&] (juce::Graphics& g) { layer.draw (g, bounds, source, paintDirect); });
    const auto kept = paintWindow (bounds, 2.0f, [&] (juce::Graphics& g) { layer.draw (g, bounds, source, paintDirect); });

    // Resampled once, at the display's resolution: as sharp as painting directly.
    EXPECT_EQ (layer.getPixels().getBounds(), juce::Rectangle<int> (0, 0, 2 * bounds.getWidth(), 2 * bounds.getHeight()));
    EXPECT_LE (largestDifference (kept, paintWindow (bounds, 2.0f, paintDirect)), 1);
}

TEST (ArtworkLayer, ShadeDarkensOnlyTheArtworkAsPaintingItTwiceDoes)
{
    const auto artwork = makeArtwork (300, 200, 5);
    const juce::Rectangle<float> area (0.4f, 0.1f, 140.6f, 93.3f);
    const auto bounds = area.getSmallestIntegerContainer();
    // Draws the artwork, then black at 0.55 alpha through the artwork's own alpha channel, so only
    // covered pixels darken; the Source's shade of 0.55 must match it.
    auto paintShaded = [&] (juce::Graphics& g)
    {
        g.drawImage (artwork, area, juce::RectanglePlacement::centred);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawImage (artwork, area, juce::RectanglePlacement::centred, true);
    };

    ArtworkLayerCache layer;
    const ArtworkLayerCache::Source source { artwork, area, juce::RectanglePlacement::centred, 0.55f };
    paintWindow (bounds, 1.0f, [&] (juce::Graphics& g) { layer.draw (g, bounds, source, paintShaded); });
    const auto kept = paintWindow (bounds, 1.0f, [&] (juce::Graphics& g) { layer.draw (g, bounds, source, paintShaded); });

    // Two layers composed first, then over the window: the same up to rounding.
    EXPECT_LE (largestDifference (kept, paintWindow (bounds, 1.0f, paintShaded)), 1);
}
