/*
 * Tests image loading and the widgets drawn from images. getCachedImage is checked to print a
 * not-found line on each failed lookup, to share decoded pixels between calls, and to return the
 * same pixel data to a std::thread. Widgets are drawn with render and judged by whether more than
 * half of their pixels are near one colour, using synthetic filmstrips and two-half images.
 * RepaintThreads, installed as a parent's cached image, counts which thread each invalidation
 * arrives on. The last test uses it to check that images handed over from a worker lead to
 * repaints only on the message thread.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "EmbeddedImages.h"
#include "KestrovanKnob.h"
#include "SharedPngOnlyOnLed.h"
#include "VontraPngToggleButton.h"
#include "VontraSharedPngOnlyOnToggleButton.h"
#include "VontraSharedPngRotarySlider.h"
#include "VontraSharedPngToggleOneAssetButton.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

namespace
{
    /** A filmstrip whose frame n is filled with the grey level n. */
    juce::Image makeFilmstrip (int frames, int frameWidth, int frameHeight)
    {
        // Frame n is filled with grey level n, so a pixel's red channel equals its frame index
        // while frames stay at 256 or fewer.
        juce::Image strip (juce::Image::ARGB, frameWidth, frames * frameHeight, true);
        juce::Graphics g (strip);
        for (int frame = 0; frame < frames; ++frame)
        {
            g.setColour (juce::Colour ((juce::uint8) frame, (juce::uint8) frame, (juce::uint8) frame));
            g.fillRect (0, frame * frameHeight, frameWidth, frameHeight);
        }
        return strip;
    }

    /** Off (upper half) red, on (lower half) green. */
    juce::Image makeTwoHalfImage()
    {
        // Rows 0 to 9 are red and rows 10 to 19 are lime.
        juce::Image image (juce::Image::ARGB, 10, 20, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::lime);
        g.fillRect (0, 10, 10, 10);
        return image;
    }

    bool showsColour (juce::Component& c, juce::Colour colour)
    {
        const auto image = render (c);
        // A strict majority is needed. For a 10 x 10 render, at least 51 pixels must match.
        return countPixels (image, [&] (juce::Colour p) { return near (p, colour); }) > image.getWidth() * image.getHeight() / 2;
    }

    const char* anyEmbeddedImage()
    {
        // Tests that use this name skip when the lookup fails.
        return "icon_midi";
    }

    /** Counts on which threads a component's repaints arrive (installed on its parent). */
    class RepaintThreads : public juce::CachedComponentImage
    {
    public:
        std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return note(); }
        bool invalidate (const juce::Rectangle<int>&) override { return note(); }
        void releaseResources() override {}

    private:
        bool note()
        {
            // Adds one to the counter that matches the calling thread.
            ++(juce::MessageManager::getInstance()->isThisTheMessageThread() ? onMessageThread : elsewhere);
            return false;
        }
    };
}

TEST (ImageCache, MissingImagePrintsFileNotFoundOnEveryRequestAndGivesNothing)
{
    // A failed lookup is not cached, so the message is printed on both attempts. The printed name
    // carries a _png suffix, while findEmbeddedResource prints the name exactly as given.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        testing::internal::CaptureStdout();
        const auto image = getCachedImage ("no_such_picture");
        const auto printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE (image.isValid());
        EXPECT_EQ (printed, "File not found: no_such_picture_png\n");
    }

    testing::internal::CaptureStdout();
    const auto [data, size] = findEmbeddedResource ("kestrovan_bg");
    EXPECT_EQ (data, nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "File not found: kestrovan_bg\n");
}

TEST (ImageCache, RepeatedRequestsShareOneDecodedImage)
{
    testing::internal::CaptureStdout();
    const auto first = getCachedImage (anyEmbeddedImage());
    testing::internal::GetCapturedStdout();
    if (! first.isValid())
        GTEST_SKIP() << "this build embeds no images";

    const auto second = getCachedImage (anyEmbeddedImage());
    ASSERT_TRUE (second.isValid());
    // Equal pixel data shows that the second request reused the first decoded image.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
}

TEST (ImageCache, BackgroundTasksGetTheSameImageAsTheMessageThread)
{
    testing::internal::CaptureStdout();
    const auto onMessageThread = getCachedImage ("icon_about");
    testing::internal::GetCapturedStdout();
    if (! onMessageThread.isValid())
        GTEST_SKIP() << "this build embeds no images";

    juce::Image fromTask;
    // The lookup from a plain thread must reach the same decoded data as the message-thread
    // lookup.
    std::thread task ([&] { fromTask = getCachedImage ("icon_about"); });
    task.join();
    EXPECT_EQ (fromTask.getPixelData(), onMessageThread.getPixelData());
}

TEST (FilmstripKnob, FrameIndexFollowsTheValueAndClampsTheTop)
{
    auto strip = makeFilmstrip (101, 4, 3);
    VontraSharedPngRotarySlider knob ("knob", 101);
    knob.width = 4;
    knob.height = 3;
    knob.setRange (0.0, 10.0);
    knob.setSharedImage (&strip);

    // With 101 frames over the range 0 to 10, a value of 1 gives frame 10 and a value of 5 gives
    // frame 50. Both 9.99 and 10.0 give the last frame, 100.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 1.0, 10 }, { 5.0, 50 }, { 9.99, 100 }, { 10.0, 100 } };
    for (const auto& [value, frame] : cases)
    {
        knob.setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (knob.getFrameIndex(), frame) << value;
        ASSERT_TRUE (knob.getCurrentFrame().isValid());
        // Because frame n is filled with grey level n, the red channel confirms which slice of the
        // strip was cut.
        EXPECT_EQ (knob.getCurrentFrame().getPixelAt (1, 1).getRed(), frame) << value;
        EXPECT_EQ (knob.getCurrentFrame().getWidth(), 4);
        EXPECT_EQ (knob.getCurrentFrame().getHeight(), 3);
    }
}

TEST (FilmstripKnob, UnsetFrameSizeCutsOnePixel)
{
    auto strip = makeFilmstrip (10, 4, 3);
    VontraSharedPngRotarySlider knob ("knob", 10);
    knob.setSharedImage (&strip);
    // With width and height never set, the frame cut from the strip is a 1 x 1 area at the origin.
    EXPECT_EQ (knob.getCurrentFrame().getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
}

TEST (OneImageSwitch, ShowsUpperHalfOffLowerHalfOnAndSwapsWhenInverted)
{
    auto image = makeTwoHalfImage();
    for (const bool inverted : { false, true })
    {
        VontraSharedPngToggleOneAssetButton button ("switch", false);
        button.inverted = inverted;
        button.setSharedImage (&image);
        button.setFloatBounds (0.0f, 0.0f, 10.0f, 10.0f);
        // setFloatBounds sets the frame size from the bounds, here 10 x 10.
        EXPECT_EQ (button.width, 10);
        EXPECT_EQ (button.height, 10);

        // When not inverted, off shows the red upper half and on shows the lime lower half.
        // Inverting swaps the two.
        EXPECT_TRUE (showsColour (button, inverted ? juce::Colours::lime : juce::Colours::red)) << inverted;
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (showsColour (button, inverted ? juce::Colours::red : juce::Colours::lime)) << inverted;
    }
}

TEST (OneImageSwitch, DisablingASwitchThatShowsOnShowsOffAtOnce)
{
    auto image = makeTwoHalfImage();
    VontraSharedPngToggleOneAssetButton button ("switch", false);
    button.setSharedImage (&image);
    button.setFloatBounds (0.0f, 0.0f, 10.0f, 10.0f);
    button.setToggleState (true, juce::dontSendNotification);
    ASSERT_TRUE (showsColour (button, juce::Colours::lime));

    button.setEnabled (false);
    // Disabling makes the switch show its upper half even though it is still toggled on. Enabling
    // it again brings the lower half back.
    EXPECT_FALSE (button.isShowingLowerHalf());
    EXPECT_TRUE (showsColour (button, juce::Colours::red));

    button.setEnabled (true);
    EXPECT_TRUE (showsColour (button, juce::Colours::lime));
}

TEST (OnlyOnSwitchAndLed, DrawTheirImageOnlyInTheirShownState)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    image.clear (image.getBounds(), juce::Colours::blue);

    VontraSharedPngOnlyOnToggleButton onlyOn ("only on");
    onlyOn.setSharedImage (&image);
    onlyOn.setFloatBounds (0.0f, 0.0f, 8.0f, 8.0f);
    // The only-on switch draws nothing while off. Once inverted, being toggled on draws nothing
    // either.
    EXPECT_FALSE (showsColour (onlyOn, juce::Colours::blue));
    onlyOn.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (showsColour (onlyOn, juce::Colours::blue));
    onlyOn.inverted = true;
    EXPECT_FALSE (showsColour (onlyOn, juce::Colours::blue));

    SharedPngOnlyOnLed led ("led");
    led.setSharedImage (&image);
    led.setFloatBounds (0.0f, 0.0f, 8.0f, 8.0f);
    EXPECT_EQ (led.width, 8);
    EXPECT_FALSE (showsColour (led, juce::Colours::blue));
    led.lit = true;
    EXPECT_TRUE (showsColour (led, juce::Colours::blue));

    VontraPngToggleButton twoImages ("two");
    twoImages.onImage = image;
    // A yellow off image makes the off state easy to tell apart from the blue on image.
    twoImages.offImage = juce::Image (juce::Image::ARGB, 8, 8, true);
    twoImages.offImage.clear (twoImages.offImage.getBounds(), juce::Colours::yellow);
    twoImages.setFloatBounds (0.0f, 0.0f, 8.0f, 8.0f);
    EXPECT_TRUE (showsColour (twoImages, juce::Colours::yellow));
    twoImages.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (showsColour (twoImages, juce::Colours::blue));
}

TEST (MomentarySwitches, FollowTheMouseButtonUnderADisplay)
{
    auto image = makeTwoHalfImage();
    VontraSharedPngToggleOneAssetButton button ("momentary", true);
    button.setSharedImage (&image);
    button.setFloatBounds (0.0f, 0.0f, 10.0f, 10.0f);

    // DesktopMouse drives a real pointer over the button, so the test skips when no display is
    // available.
    DesktopMouse mouse (button);
    if (! mouse.available())
        GTEST_SKIP() << "needs a display";

    EXPECT_TRUE (showsColour (button, juce::Colours::red));
    // This switch was built with true as its second argument, and it shows the lower half only
    // while the button is held.
    mouse.press();
    EXPECT_TRUE (button.isDown());
    EXPECT_TRUE (showsColour (button, juce::Colours::lime));
    mouse.release();
    EXPECT_TRUE (showsColour (button, juce::Colours::red));
}

TEST (ImageTasks, WidgetsGivenTheirImagesByAWorkerRepaintOnTheMessageThread)
{
    // The amp panels hand decoded images to their widgets from worker tasks.
    auto image = makeTwoHalfImage();
    struct Case
    {
        const char* widget;
        std::function<std::unique_ptr<juce::Component>()> make;
        std::function<void (juce::Component&, juce::Image*)> giveImage;
    };
    const Case cases[] = {
        { "filmstrip knob", [] { return std::make_unique<VontraSharedPngRotarySlider> ("knob", 2); },
          [] (juce::Component& c, juce::Image* i) { dynamic_cast<VontraSharedPngRotarySlider&> (c).setSharedImage (i); } },
        { "three-layer knob", [] { return std::make_unique<KestrovanKnob> ("knob", 101); },
          [] (juce::Component& c, juce::Image* i) { dynamic_cast<KestrovanKnob&> (c).setSharedImages (i, i, i); } },
        { "LED", [] { return std::make_unique<SharedPngOnlyOnLed> ("led"); },
          [] (juce::Component& c, juce::Image* i) { dynamic_cast<SharedPngOnlyOnLed&> (c).setSharedImage (i); } },
        { "only-on switch", [] { return std::make_unique<VontraSharedPngOnlyOnToggleButton> ("switch"); },
          [] (juce::Component& c, juce::Image* i) { dynamic_cast<VontraSharedPngOnlyOnToggleButton&> (c).setSharedImage (i); } },
        { "one-image switch", [] { return std::make_unique<VontraSharedPngToggleOneAssetButton> ("switch", false); },
          [] (juce::Component& c, juce::Image* i) { dynamic_cast<VontraSharedPngToggleOneAssetButton&> (c).setSharedImage (i); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.widget);
        juce::Component parent;
        parent.setSize (100, 100);
        parent.setVisible (true);
        auto* threads = new RepaintThreads();
        parent.setCachedComponentImage (threads); // owned by the parent
        auto widget = c.make();
        widget->setBounds (0, 0, 50, 50);
        parent.addAndMakeVisible (*widget);
        // Pending messages are run first, and then the counter is reset, so only invalidations
        // caused by giveImage are counted.
        runMessages (10);
        threads->onMessageThread = 0;

        std::thread worker ([&] { c.giveImage (*widget, &image); });
        worker.join();
        // No invalidation may be counted on the worker thread itself.
        EXPECT_EQ (threads->elsewhere.load(), 0) << "repainted from the worker";

        runMessages (20);
        // After messages are run, at least one invalidation must arrive on the message thread.
        EXPECT_GT (threads->onMessageThread.load(), 0) << "the repaint reaches the message thread";

        // A widget gone before its posted repaint runs is left alone.
        std::thread late ([&] { c.giveImage (*widget, &image); });
        late.join();
        // The widget is destroyed before messages run, so any repaint posted by the late call is
        // delivered after its target is gone.
        widget.reset();
        runMessages (20);
        // Clearing the cached image deletes RepaintThreads before the next case.
        parent.setCachedComponentImage (nullptr);
    }
}
