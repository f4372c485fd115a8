/*
 * Tests for the level meter, its end-mark indicator and the editor look-and-feel's corner resizer.
 * Each setLevel call counts as one meter update, so the fall, the clip hold and the marker colour
 * are driven purely by repeating it and read back through the meter's getters or a rendered image.
 * Geometry is checked on a 200 × 20 meter placed at a 0.5 px fractional x.
 */
#include <gtest/gtest.h>

#include "NewLookAndFeel.h"
#include "VontraDorvoLevelMeter.h"
#include "VontraDorvoLevelMeterIndicator.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

TEST (LevelMeter, MapsSixtyDecibelsOntoItsLength)
{
    struct Case { float level; float position; };
    // Gain 1 is 0 dB and gives 1, gain 2 clamps to 1, gain 0.1 is -20 dB and gives (-20 + 60) / 60
    // = 2/3, and gains at or below 0.001, which is -60 dB, give 0.
    const Case cases[] = { { 1.0f, 1.0f }, { 2.0f, 1.0f }, { 0.1f, 2.0f / 3.0f }, { 0.001f, 0.0f }, { 0.0001f, 0.0f } };
    for (const auto& c : cases)
    {
        VontraDorvoLevelMeter meter (true);
        meter.setLevel (c.level);
        EXPECT_NEAR (meter.getPosition(), c.position, 1e-4f) << c.level;
    }

    VontraDorvoLevelMeter silent (true);
    silent.setLevel (0.001f);
    EXPECT_EQ (silent.getMarkerFill().getAlpha(), 0) << "fully transparent at -60 dB";
}

TEST (LevelMeter, FallsByFivePercentPerUpdateUntilTheInputTakesOver)
{
    VontraDorvoLevelMeter meter (true);
    meter.setLevel (0.9f);
    float expected = 0.9f;
    int updates = 0;
    // Each update multiplies the shown level by 0.95 while it is above the input: 0.9 × 0.95^11 ≈
    // 0.512 still exceeds 0.5 but 0.9 × 0.95^12 ≈ 0.486 does not, so the loop runs 11 times.
    while (expected * 0.95f > 0.5f)
    {
        meter.setLevel (0.5f);
        expected *= 0.95f;
        EXPECT_NEAR (meter.getShownLevel(), expected, 1e-6f);
        ++updates;
    }
    EXPECT_NEAR (meter.getShownLevel(), 0.9f * std::pow (0.95f, (float) updates), 1e-5f);
    EXPECT_EQ (updates, 11);

    meter.setLevel (0.5f); // one more fall brings it below the input
    EXPECT_LT (meter.getShownLevel(), 0.5f);
    meter.setLevel (0.5f); // the input takes over at the next update
    EXPECT_FLOAT_EQ (meter.getShownLevel(), 0.5f);
}

TEST (LevelMeter, HoldsRedForTwentyUpdatesAfterFullScale)
{
    auto colours = VontraColors::getSharedInstance();
    VontraDorvoLevelMeter meter (false);
    meter.setLevel (1.0f);
    // A full-scale level starts a 20-update hold and switches the marker to the clip palette
    // entry.
    EXPECT_EQ (meter.getClipHold(), 20);
    EXPECT_EQ (meter.getMarkerFill(), (*colours)[93]);

    meter.setLevel (1.0f);
    EXPECT_EQ (meter.getClipHold(), 20) << "the same level again changes nothing";

    // Updates 1 to 19 at silence keep the clip colour; the twentieth brings the hold to 0 and the
    // colour changes.
    for (int update = 1; update < 20; ++update)
    {
        meter.setLevel (0.0f);
        EXPECT_EQ (meter.getMarkerFill(), (*colours)[93]) << update;
    }
    meter.setLevel (0.0f);
    EXPECT_EQ (meter.getClipHold(), 0);
    EXPECT_NE (meter.getMarkerFill(), (*colours)[93]);
}

TEST (LevelMeter, FadesInBetweenMinus57AndMinus51Decibels)
{
    struct Case { float decibels; float alpha; };
    // -54 dB lies halfway through the fade band and gives alpha 0.5, while levels beyond either
    // end give 0 or 1.
    const Case cases[] = { { -58.0f, 0.0f }, { -54.0f, 0.5f }, { -50.0f, 1.0f }, { -6.0f, 1.0f } };
    for (const auto& c : cases)
    {
        VontraDorvoLevelMeter meter (true);
        meter.setLevel (juce::Decibels::decibelsToGain (c.decibels));
        EXPECT_NEAR (meter.getMarkerFill().getFloatAlpha(), c.alpha, 0.01f) << c.decibels;
    }
}

TEST (LevelMeter, SlantedTrackAndMarkerFromEitherEnd)
{
    for (const bool fromLeft : { true, false })
    {
        VontraDorvoLevelMeter meter (fromLeft);
        meter.setFloatBounds (0.5f, 0.0f, 200.0f, 20.0f);
        const auto d = 6.0f;
        // The track is inset d = 6 px on every side of the 200 × 20 bounds, counted from the 0.5
        // px fractional x.
        EXPECT_EQ (meter.getTrackPath().getBounds(), juce::Rectangle<float> (0.5f + d, d, 200.0f - 2.0f * d, 20.0f - 2.0f * d));

        meter.setLevel (juce::Decibels::decibelsToGain (-30.0f));
        const auto marker = meter.getMarkerPath().getBounds();
        // At -30 dB the position is 0.5, so the marker spans half the 200 px width less both 6 px
        // insets, 88 px, starting at the left inset or ending at the right one depending on the
        // side.
        EXPECT_NEAR (marker.getWidth(), 100.0f - 2.0f * d, 1e-3f);
        EXPECT_NEAR (fromLeft ? marker.getX() : marker.getRight(), fromLeft ? 0.5f + d : 0.5f + 200.0f - d, 1e-3f);

        // The red marker shows in the picture.
        meter.setLevel (1.0f);
        const auto image = render (meter);
        EXPECT_GT (countPixels (image, [] (juce::Colour c) { return near (c, juce::Colour (220, 20, 60)); }), 1000);
    }
}

TEST (LevelMeter, NarrowerThanOnePixelBuildsNoPaths)
{
    VontraDorvoLevelMeter meter (true);
    meter.setFloatBounds (0.0f, 0.0f, 0.5f, 20.0f);
    meter.setLevel (1.0f);
    EXPECT_TRUE (meter.getTrackPath().isEmpty());
    EXPECT_TRUE (meter.getMarkerPath().isEmpty());
}

TEST (LevelMeter, IndicatorMarksBothEndsAndTakesNoClicks)
{
    VontraDorvoLevelMeterIndicator indicator;
    indicator.setFloatBounds (0.0f, 0.0f, 200.0f, 20.0f);
    const auto image = render (indicator);
    const juce::Colour mark (105, 105, 105);
    // Pixels 1 and 198 on the middle row carry the grey end marks while the middle stays
    // transparent.
    EXPECT_EQ (image.getPixelAt (1, 10), mark);
    EXPECT_EQ (image.getPixelAt (198, 10), mark);
    EXPECT_EQ (image.getPixelAt (100, 10).getAlpha(), 0);
    bool clicks = true, childClicks = true;
    indicator.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

TEST (EditorLookAndFeel, CornerMarkIsOneInsetRoundedStrokeWhateverTheMouse)
{
    NewLookAndFeel lookAndFeel;
    const int w = 40, h = 40;
    const auto draw = [&] (bool over, bool dragging)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        lookAndFeel.drawCornerResizer (g, w, h, over, dragging);
        return image;
    };

    const auto rest = draw (false, false);
    // Neither hover nor drag may change a single pixel of the resizer.
    for (const auto& [over, dragging] : { std::pair { true, false }, { false, true }, { true, true } })
    {
        const auto other = draw (over, dragging);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ (rest.getPixelAt (x, y), other.getPixelAt (x, y)) << x << "," << y;
    }

    const auto path = NewLookAndFeel::makeCornerResizerPath ((float) w, (float) h);
    // For 40 px the stroke width is t = 4.8, so the path starts t / 2 = 2.4 in from the top and
    // left, keeping the rounded stroke inside the image, and ends at 40 - 10 = 30 on the right and
    // 30 at the bottom.
    const auto t = 0.12f * h;
    EXPECT_EQ (path.getBounds().getY(), t / 2.0f);
    EXPECT_EQ (path.getBounds().getX(), t / 2.0f);
    EXPECT_EQ (path.getBounds().getRight(), w - 0.25f * h);
    EXPECT_EQ (path.getBounds().getBottom(), 0.75f * h);

    juce::Path stroked;
    juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, path);
    EXPECT_GE (stroked.getBounds().getX(), -0.01f) << "nothing clipped at the left";
    EXPECT_GE (stroked.getBounds().getY(), -0.01f) << "nothing clipped at the top";

    EXPECT_EQ (rest.getPixelAt ((int) (w - 0.25f * h), 20), juce::Colour (128, 128, 128));
    EXPECT_EQ (rest.getPixelAt (5, 5).getAlpha(), 0);
}
