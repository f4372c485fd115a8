#include <gtest/gtest.h>

#include "VontraLegacyUpdatedProcessor.h"
#include "VontraStandaloneFilterWindow.h"
#include "WindowFrameExtents.h"
#include "support/JucesEventQueue.h"
#include "support/PrivateDisplay.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/WrapperTypeScope.h"

#include <X11/Xlib.h>

#include <optional>

namespace
{
    // Time-outs only bound a hang; every wait polls for its condition.
    constexpr int windowManagerTimeoutMs = 20000;
    constexpr float stripShare = 0.04f;

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = windowManagerTimeoutMs)
    {
        return StandaloneTesting::waitUntil (condition, timeoutMs);
    }

    /** The processor's state as the program stores it, with the editor at this width. */
    juce::String stateWithEditorWidth (int width)
    {
        WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        auto* legacy = dynamic_cast<VontraLegacyUpdatedProcessor*> (processor.get());
        if (legacy == nullptr)
            return {};

        legacy->presetManager.uiWidth = width;
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state.toBase64Encoding();
    }

    /** Asks the window manager to give the window a new size, as a user's drag
        on its border does (a pager's request in the desktop protocol). */
    void askWindowManagerToResize (juce::Component& window, int width, int height)
    {
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) window.getWindowHandle();
        event.xclient.message_type = XInternAtom (display, "_NET_MOVERESIZE_WINDOW", False);
        event.xclient.format = 32;
        // Width and height given, gravity of the window, request from a pager.
        event.xclient.data.l[0] = (1 << 10) | (1 << 11) | (2 << 12);
        event.xclient.data.l[3] = width;
        event.xclient.data.l[4] = height;

        XSendEvent (display, DefaultRootWindow (display), False,
                    SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush (display);
        XCloseDisplay (display);
    }

    /** The standalone program's window in this process, on an X server of the
        test's own (1920 x 1080) with a window manager that frames it. */
    class WindowOnScreen : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (PrivateDisplay::useForThisProgram()) << "Xvfb did not start";
            ASSERT_TRUE (PrivateDisplay::startWindowManager()) << "openbox did not start";
            tolerateXErrors();
        }

        /** Opens the window as the program does and waits until the window manager has framed it. */
        std::unique_ptr<juce::VontraStandaloneFilterWindow> openWindow()
        {
            auto window = std::make_unique<juce::VontraStandaloneFilterWindow> ("Kestrovan", juce::Colours::black,
                                                                                &settings, false);
            firstSize = window->getBounds();
            window->setVisible (true);

            EXPECT_TRUE (pumpUntil ([&]
            {
                const auto frame = WindowFrameExtents::read (window->getWindowHandle());
                return frame.has_value() && frame->getTop() > 0;
            })) << "the window manager never framed the window";

            // The window settles where the window manager puts it.
            for (int look = 0; look < 50; ++look)
            {
                const auto before = window->getScreenBounds();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
                if (window->getScreenBounds() == before)
                    break;
            }

            return window;
        }

        static juce::Rectangle<int> frameBounds (juce::Component& window)
        {
            const auto frame = WindowFrameExtents::read (window.getWindowHandle());
            return frame.has_value() ? frame->addedTo (window.getScreenBounds()) : window.getScreenBounds();
        }

        /** The window's own corner on the screen as the X server has it (JUCE's
            idea of it follows the server's events, which may wait). */
        static juce::Point<int> positionOnServer (juce::Component& window)
        {
            auto* display = XOpenDisplay (nullptr);
            int x = 0, y = 0;
            ::Window child = 0;
            XTranslateCoordinates (display, (::Window) window.getWindowHandle(), DefaultRootWindow (display), 0, 0, &x, &y, &child);
            XCloseDisplay (display);
            return { x, y };
        }

        static juce::Point<int> frameCornerOnServer (juce::Component& window)
        {
            const auto frame = WindowFrameExtents::read (window.getWindowHandle()).value_or (juce::BorderSize<int>());
            return positionOnServer (window) - juce::Point<int> (frame.getLeft(), frame.getTop());
        }

        static juce::Rectangle<int> screenArea()
        {
            return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        }

        static juce::AudioProcessorEditor& editorOf (juce::VontraStandaloneFilterWindow& window)
        {
            return *window.getAudioProcessor()->getActiveEditor();
        }

        /** Whether the strip above the editor shows: while the input is muted,
            and while no audio device is open (as on a machine without one). */
        static bool stripShows (juce::VontraStandaloneFilterWindow& window, bool muted)
        {
            return muted || ! window.getPluginHolder()->isAudioDeviceOpen();
        }

        /** The strip and the editor fill the window's content exactly, the strip
            as high as the editor's share. */
        static void expectStripAndEditorFillTheWindow (juce::VontraStandaloneFilterWindow& window, bool muted)
        {
            auto& editor = editorOf (window);
            const auto* content = window.getContentComponent();
            const auto strip = stripShows (window, muted) ? (int) ((float) editor.getHeight() * stripShare) : 0;

            EXPECT_EQ (editor.getY(), strip);
            EXPECT_EQ (editor.getBottom(), content->getHeight()) << "the window cuts the editor";
            EXPECT_EQ (editor.getWidth(), content->getWidth());
            EXPECT_EQ (content->getHeight(), window.getHeight());
        }

        TemporaryHome home;
        WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        juce::PropertiesFile settings { home.getConfig().getChildFile ("Kestrovan.settings"), StandaloneTesting::settingsOptions() };
        juce::Rectangle<int> firstSize;
    };
}

TEST_F (WindowOnScreen, AWindowClosedLargerThanTheScreenOpensOnIt)
{
    for (const auto storedWidth : { 4000, 2600 })
    {
        SCOPED_TRACE (storedWidth);
        settings.clear();
        settings.setValue ("filterState", stateWithEditorWidth (storedWidth));

        auto window = openWindow();
        EXPECT_TRUE (screenArea().contains (firstSize.withPosition (screenArea().getPosition())))
            << "first size " << firstSize.toString();
        EXPECT_TRUE (screenArea().contains (frameBounds (*window))) << frameBounds (*window).toString();
        expectStripAndEditorFillTheWindow (*window, true);
    }
}

TEST_F (WindowOnScreen, AWindowMadeSmallerByTheWindowManagerShowsAllOfTheEditor)
{
    struct Case { bool muted; int width; };
    const Case cases[] = { { true, 1250 }, { true, 1500 }, { false, 1250 }, { true, 1000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.muted ? " muted" : " not muted"));
        settings.clear();
        settings.setValue ("shouldMuteInput", c.muted);
        settings.setValue ("filterState", stateWithEditorWidth (1900));
        auto window = openWindow();
        const auto startWidth = window->getWidth();
        ASSERT_GT (startWidth, c.width);

        // A size that the editor's aspect fills exactly, as the window keeps it.
        const auto editorHeight = (int) (0.565f * (float) c.width);
        const auto height = editorHeight + (stripShows (*window, c.muted) ? (int) ((float) editorHeight * stripShare) : 0);
        askWindowManagerToResize (*window, c.width, height);

        EXPECT_TRUE (pumpUntil ([&] { return window->getWidth() == c.width; })) << window->getBounds().toString();
        pumpUntil ([] { return false; }, 300);
        EXPECT_EQ (window->getHeight(), height);
        expectStripAndEditorFillTheWindow (*window, c.muted);
    }
}

// An X call on the message thread (painting, a property read) may move events
// that have arrived into Xlib's queue, where JUCE does not look until its
// connection has something new: the window must take its new size all the same.
TEST_F (WindowOnScreen, AWindowTakesTheWindowManagersSizeWhileTheEventsWaitInTheQueue)
{
    settings.setValue ("shouldMuteInput", true);
    settings.setValue ("filterState", stateWithEditorWidth (1900));
    auto window = openWindow();

    const auto width = 1250;
    const auto editorHeight = (int) (0.565f * (float) width);
    askWindowManagerToResize (*window, width, editorHeight + (int) ((float) editorHeight * stripShare));

    // The message loop does not run until the window manager has resized the window.
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto widthOnTheServer = [&]
    {
        Window root;
        int x, y;
        unsigned int w = 0, h, border, depth;
        XGetGeometry (display, (Window) window->getWindowHandle(), &root, &x, &y, &w, &h, &border, &depth);
        return (int) w;
    };
    for (int look = 0; look < 2000 && widthOnTheServer() != width; ++look)
        juce::Thread::sleep (10);
    EXPECT_EQ (widthOnTheServer(), width) << "the window manager did not resize the window";
    XCloseDisplay (display);

    ASSERT_GT (JucesEventQueue::readArrivedEventsIntoTheQueue(), 0);
    // A short bound, unlike the others: given long enough, some later event of
    // the window manager's would have JUCE read the queue all the same.
    EXPECT_TRUE (pumpUntil ([&] { return window->getWidth() == width; }, 3000)) << window->getBounds().toString();
}

TEST_F (WindowOnScreen, TheSmallestWindowOpensAgainAtItsSize)
{
    for (const auto muted : { true, false })
    {
        SCOPED_TRACE (muted ? "muted" : "not muted");
        settings.clear();
        settings.setValue ("shouldMuteInput", muted);
        settings.setValue ("filterState", stateWithEditorWidth (1000));

        const auto editorHeight = (int) (0.565f * 1000.0f);

        for (int start = 0; start < 3; ++start)
        {
            auto window = openWindow();
            const auto expected = juce::Rectangle<int> (1000, editorHeight + (stripShows (*window, muted) ? (int) ((float) editorHeight * stripShare) : 0));
            EXPECT_EQ (window->getLocalBounds(), expected) << "start " << start;
            EXPECT_EQ (editorOf (*window).getWidth(), 1000);
            expectStripAndEditorFillTheWindow (*window, muted);

            // What the program stores when it quits.
            window->getPluginHolder()->savePluginState();
        }
    }
}

// JUCE 7.0.5 sometimes learns the window manager's frame before it applies the
// first position and sometimes after, so the position it asks for is taken now
// as the frame's corner and now as the window's own (about one start in three
// here); every start must still land the frame where it was.
TEST_F (WindowOnScreen, TheWindowOpensWhereItWasClosed)
{
    // A window that lies on the screen whole, frame included.
    settings.setValue ("filterState", stateWithEditorWidth (1000));
    settings.setValue ("windowX", 200);
    settings.setValue ("windowY", 213);

    std::optional<juce::Point<int>> firstPosition;

    for (int start = 0; start < 4; ++start)
    {
        SCOPED_TRACE (start);
        auto window = openWindow();
        EXPECT_TRUE (pumpUntil ([&] { return frameCornerOnServer (*window) == juce::Point<int> (200, 213)
                                             && window->getScreenPosition() == positionOnServer (*window); }))
            << "the frame's corner is at " << frameCornerOnServer (*window).toString() << ", not where the window was";

        if (! firstPosition.has_value())
            firstPosition = window->getScreenPosition();

        EXPECT_EQ (window->getScreenPosition(), *firstPosition);
        window = nullptr;

        EXPECT_EQ (settings.getIntValue ("windowX"), 200);
        EXPECT_EQ (settings.getIntValue ("windowY"), 213);
    }
}

// A window manager too busy to answer frames the window seconds after the
// program built it; the window must still land where it was closed, wholly on
// the screen once its frame is known.
TEST_F (WindowOnScreen, AWindowFramedLateStillOpensWhereItWasClosed)
{
    settings.setValue ("filterState", stateWithEditorWidth (1000));

    // Where the frame's corner was stored, by its distance from the screen's
    // bottom: far from it, and so near that only the window, not its frame, fits.
    for (const auto roomBelowFrame : { 300, -10 })
    {
        SCOPED_TRACE (roomBelowFrame);
        juce::BorderSize<int> frame;
        juce::Rectangle<int> framedSize;
        {
            const auto sized = openWindow();
            frame = WindowFrameExtents::read (sized->getWindowHandle()).value_or (juce::BorderSize<int>());
            framedSize = frame.addedTo (sized->getLocalBounds());
        }

        const auto stored = juce::Point<int> (200, screenArea().getBottom() - framedSize.getHeight() - roomBelowFrame);
        const auto expected = framedSize.withPosition (stored).constrainedWithin (screenArea()).getPosition();
        ASSERT_GT (frame.getTop(), 0);

        settings.setValue ("windowX", stored.x);
        settings.setValue ("windowY", stored.y);
        std::unique_ptr<juce::VontraStandaloneFilterWindow> window;

        {
            const auto pause = PrivateDisplay::pauseWindowManager();
            ASSERT_NE (pause, nullptr);
            window = std::make_unique<juce::VontraStandaloneFilterWindow> ("Kestrovan", juce::Colours::black, &settings, false);
            window->setVisible (true);
            // The window manager answers seconds after the window was built and shown.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (4000);
        }

        EXPECT_TRUE (pumpUntil ([&] { return WindowFrameExtents::read (window->getWindowHandle()).has_value()
                                             && frameCornerOnServer (*window) == expected
                                             && window->getScreenPosition() == positionOnServer (*window); }))
            << "the frame's corner is at " << frameCornerOnServer (*window).toString() << ", not " << expected.toString();

        window = nullptr;
        EXPECT_EQ (settings.getIntValue ("windowX"), expected.x);
        EXPECT_EQ (settings.getIntValue ("windowY"), expected.y);
    }
}
