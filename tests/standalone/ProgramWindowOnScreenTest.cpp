#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "DesktopWindows.h"
#include "JackProbe.h"
#include "JackServer.h"
#include "ProgramProcess.h"
#include "ScreenOfItsOwn.h"
#include "WindowFrameExtents.h"
#include "support/ScreenCapture.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"

#include <X11/Xlib.h>

#include <cstring>

namespace
{
    // Time-outs only bound a hang; every wait polls for its condition.
    constexpr int startTimeoutMs = 60000;
    constexpr int windowManagerTimeoutMs = 20000;

    const juce::String programPath = KESTROVAN_STANDALONE_PATH;
    /** JUCE's own window background, which the program's window never shows. */
    const juce::Colour juceBlueGrey { 50, 62, 68 };

    int countPixels (const juce::Image& image, juce::Colour colour, int firstRow = 0, int numRows = -1)
    {
        const auto endRow = numRows < 0 ? image.getHeight() : juce::jmin (image.getHeight(), firstRow + numRows);
        int count = 0;
        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getARGB() == colour.getARGB() ? 1 : 0;

        return count;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return false;

        const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), (size_t) (a.getWidth() * first.pixelStride)) != 0)
                return false;

        return true;
    }

    /** Asks the window manager to maximise the window or give it back its size,
        as the title bar's button does (a request in the desktop protocol). */
    void askWindowManagerToMaximise (unsigned long window, bool maximise)
    {
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) window;
        event.xclient.message_type = XInternAtom (display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = maximise ? 1 : 0;   // add or remove
        event.xclient.data.l[1] = (long) XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        event.xclient.data.l[2] = (long) XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        event.xclient.data.l[3] = 1;                   // from an application

        XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush (display);
        XCloseDisplay (display);
    }

    /** The standalone program as a user starts it, on a screen of the test's own
        size with a window manager, playing through a JACK server of its own. */
    class ProgramWindowOnScreen : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (juce::File (programPath).existsAsFile()) << programPath;
            ASSERT_TRUE (probe.isConnectedToServer()) << jack.process.getLog();
        }

        /** Starts the screen; the program and the test's looks use it from then on. */
        void useScreen (int width, int height)
        {
            screen = std::make_unique<ScreenOfItsOwn> (width, height, home.getHome());
            ASSERT_TRUE (screen->isReady()) << "Xvfb or openbox did not start\n" << screen->getLog();
            windows = std::make_unique<DesktopWindows>();
            ASSERT_TRUE (windows->isOpen());
        }

        juce::File settingsFile() const
        {
            return home.getConfig().getChildFile ("Vontra DSP").getChildFile ("Kestrovan").getChildFile ("Kestrovan.settings");
        }

        /** Starts the program and waits until the window manager has framed its
            window and the window shows the editor with the strip above it (a
            window that JUCE shows while the program builds it shows nothing). */
        unsigned long startProgram (const juce::String& logName)
        {
            program = std::make_unique<ProgramProcess> (juce::StringArray { programPath }, home.getHome().getChildFile (logName));
            const auto owner = (int) program->getPid();

            unsigned long window = 0;
            const auto framed = pollUntil ([&]
            {
                const auto found = windows->findWindows ("Kestrovan", { owner });
                window = found.size() == 1 ? found.front() : 0;
                return ! program->isRunning() || (window != 0 && getFrame (window).getTop() > 0 && showsTheStrip (window));
            }, startTimeoutMs);

            EXPECT_TRUE (framed && program->isRunning()) << program->getLog();
            return program->isRunning() ? window : 0;
        }

        /** Closes the window as a user does and waits until the program has ended. */
        void quit (unsigned long window)
        {
            windows->requestClose (window);
            EXPECT_EQ (program->waitForExit (startTimeoutMs), std::optional<int> (0)) << program->getLog();
            // JACK drops a client's ports a little after its process has gone.
            EXPECT_TRUE (pollUntil ([&] { return ! probe.portExists ("Kestrovan:out_1"); }, startTimeoutMs));
        }

        static juce::BorderSize<int> getFrame (unsigned long window)
        {
            return WindowFrameExtents::read ((void*) (juce::pointer_sized_uint) window).value_or (juce::BorderSize<int>());
        }

        /** The window with its frame: all a user sees of it. */
        juce::Rectangle<int> framedBounds (unsigned long window) const
        {
            const auto bounds = windows->getBounds (window);
            return bounds.has_value() ? getFrame (window).addedTo (*bounds) : juce::Rectangle<int>();
        }

        juce::Rectangle<int> clientBounds (unsigned long window) const
        {
            return windows->getBounds (window).value_or (juce::Rectangle<int>());
        }

        /** What the window shows once the program has drawn it in its present
            size: the strip (the input is muted at a first start) runs across
            the top of the whole window, and two looks in a row see the same.
            Right after a change of size the screen shows what the window held
            before, or nothing. */
        juce::Image captureOnceDrawn (unsigned long window) const
        {
            juce::Image previous, shown;
            pollUntil ([&]
            {
                previous = shown;
                shown = captureScreen (clientBounds (window));
                return isStripAcrossTheTop (shown) && samePixels (previous, shown);
            }, windowManagerTimeoutMs);
            return shown;
        }

        /** Whether the strip shows across the part of the window's top that is on the screen. */
        bool showsTheStrip (unsigned long window) const
        {
            const auto client = clientBounds (window);
            const auto visible = client.getIntersection (windows->getScreenBounds());
            return visible.getY() == client.getY() && isStripAcrossTheTop (captureScreen (visible));
        }

        static bool isStripAcrossTheTop (const juce::Image& shown)
        {
            constexpr int stripRow = 2;
            return shown.isValid() && shown.getHeight() > stripRow
                && countPixels (shown, juce::Colours::maroon, stripRow, 1) == shown.getWidth();
        }

        TemporaryHome home;
        JackServer jack { home.getHome().getChildFile ("jackd.log") };
        JackProbe probe { jack.name, startTimeoutMs };
        std::unique_ptr<ScreenOfItsOwn> screen;
        std::unique_ptr<DesktopWindows> windows;
        std::unique_ptr<ProgramProcess> program;
    };
}

// A window closed on a large screen, or partly off a screen, must open with
// all of it (title bar and its buttons too) on the screen the program starts on.
TEST_F (ProgramWindowOnScreen, AWindowStoredPartlyOffTheScreenOpensWhollyOnIt)
{
    ASSERT_NO_FATAL_FAILURE (useScreen (1366, 768));
    const auto screenArea = windows->getScreenBounds();

    struct Case { const char* what; juce::Point<int> stored; const char* screenshot; };
    const Case cases[] = {
        { "closed at (880, 450) on a 1920 x 1080 screen", { 880, 450 }, "standalone-reopened-on-a-smaller-screen.png" },
        { "title bar above the screen's top", { 100, -40 }, nullptr },
        { "left part off the screen", { -500, 100 }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        {
            juce::PropertiesFile settings (settingsFile(), StandaloneTesting::settingsOptions());
            settings.setValue ("windowX", c.stored.x);
            settings.setValue ("windowY", c.stored.y);
            ASSERT_TRUE (settings.save());
        }

        const auto window = startProgram ("small-screen.log");
        ASSERT_NE (window, 0u);

        juce::Rectangle<int> framed;
        EXPECT_TRUE (pollUntil ([&] { framed = framedBounds (window); return screenArea.contains (framed); },
                                windowManagerTimeoutMs))
            << "the window with its frame at " << framed.toString() << ", the screen " << screenArea.toString()
            << ", visible " << framed.getIntersection (screenArea).toString();

        if (c.screenshot != nullptr)
        {
            captureOnceDrawn (window);
            EXPECT_TRUE (WidgetTestSupport::saveScreenshot (captureScreen (screenArea), c.screenshot));
        }

        quit (window);
    }
}

TEST_F (ProgramWindowOnScreen, AMaximisedWindowIsBlackBesideTheEditorAndGetsItsSizeBackWhenRestored)
{
    ASSERT_NO_FATAL_FAILURE (useScreen (1920, 1080));
    const auto window = startProgram ("maximised.log");
    ASSERT_NE (window, 0u);
    const auto screenArea = windows->getScreenBounds();

    const auto before = clientBounds (window);

    askWindowManagerToMaximise (window, true);
    EXPECT_TRUE (pollUntil ([&] { return framedBounds (window) == screenArea; }, windowManagerTimeoutMs))
        << framedBounds (window).toString();

    // The window fills the screen; beside the editor it shows the product's black.
    const auto shown = captureOnceDrawn (window);
    EXPECT_EQ (countPixels (shown, juceBlueGrey), 0) << "pixels of JUCE's blue-grey";
    EXPECT_GT (countPixels (shown, juce::Colours::black), shown.getHeight() * 8) << "black bands beside the editor";
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (captureScreen (screenArea), "standalone-maximised.png"));

    askWindowManagerToMaximise (window, false);
    EXPECT_TRUE (pollUntil ([&] { return clientBounds (window).getWidth() == before.getWidth()
                                         && clientBounds (window).getHeight() == before.getHeight(); },
                            windowManagerTimeoutMs))
        << "restored to " << clientBounds (window).toString() << ", before " << before.toString();

    // And keeps it once the program has laid the editor out again.
    captureOnceDrawn (window);
    EXPECT_EQ (clientBounds (window).toString(), before.toString());
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (captureScreen (screenArea), "standalone-restored.png"));

    quit (window);
}
