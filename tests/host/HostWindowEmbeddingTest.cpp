#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>

#include "support/StandaloneTesting.h"
#include "support/TolerateXErrors.h"

namespace
{
    /** A window of another X client, as a plug-in's view makes one for the host to embed. */
    class ForeignWindow
    {
    public:
        ForeignWindow() : display (XOpenDisplay (nullptr))
        {
            if (display != nullptr)
            {
                window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 300, 200, 0, 0, 0);
                XSync (display, False);
            }
        }

        ~ForeignWindow()
        {
            if (display == nullptr)
                return;

            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }

        bool exists() const { return display != nullptr; }
        ::Window getId() const { return window; }

        /** The event the X server sends its embedder when the window changes size. */
        XEvent resizedTo (int width, int height) const
        {
            XEvent event {};
            event.xconfigure.type = ConfigureNotify;
            event.xconfigure.display = display;
            event.xconfigure.event = window;
            event.xconfigure.window = window;
            event.xconfigure.width = width;
            event.xconfigure.height = height;
            return event;
        }

    private:
        Display* display = nullptr;
        ::Window window = 0;
    };

    /** True once every message posted before this call has been delivered. */
    std::shared_ptr<std::atomic<bool>> markTheMessagesPostedSoFar()
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        return delivered;
    }
}

// JUCE's VST3 host window embeds the plug-in's X window in a component that does
// not follow the plug-in's size. A plug-in that resizes its window just as the
// host closes the host's window (the editor's first timer tick nudges its size)
// leaves a message for the embedding behind: it must find the embedding gone and
// do nothing, not call into the deleted component (a crash of the host).
TEST (HostWindowEmbedding, APlugInWindowResizedAsTheHostClosesItsWindowLeavesNothingBehind)
{
    tolerateXErrors();
    ForeignWindow plugInWindow;
    ASSERT_TRUE (plugInWindow.exists()) << "a display";

    auto hostWindow = std::make_unique<juce::DocumentWindow> ("Host window", juce::Colours::black, 0);
    auto embedding = std::make_unique<juce::XEmbedComponent> (plugInWindow.getId(), true, false);
    hostWindow->setContentNonOwned (embedding.get(), true);
    hostWindow->setVisible (true);
    ASSERT_TRUE (StandaloneTesting::waitUntil ([&] { return hostWindow->isShowing(); }, 20000));

    // As JUCE's X11 windowing hands it every event of an embedded window.
    auto resized = plugInWindow.resizedTo (320, 210);
    ASSERT_TRUE (juce::juce_handleXEmbedEvent (hostWindow->getPeer(), &resized)) << "the embedding takes the event";
    const auto delivered = markTheMessagesPostedSoFar();

    // The host closes its window before the message loop runs again.
    hostWindow->clearContentComponent();
    embedding.reset();
    hostWindow.reset();

    ASSERT_TRUE (StandaloneTesting::waitUntil ([&] { return delivered->load(); }, 20000));
}

// While the embedding is there, the message still brings the plug-in's window
// back to the embedding's size.
TEST (HostWindowEmbedding, APlugInWindowResizedWhileEmbeddedIsGivenTheHostsSizeAgain)
{
    tolerateXErrors();
    ForeignWindow plugInWindow;
    ASSERT_TRUE (plugInWindow.exists()) << "a display";

    auto hostWindow = std::make_unique<juce::DocumentWindow> ("Host window", juce::Colours::black, 0);
    juce::XEmbedComponent embedding (plugInWindow.getId(), true, false);
    hostWindow->setContentNonOwned (&embedding, true);
    hostWindow->setVisible (true);
    ASSERT_TRUE (StandaloneTesting::waitUntil ([&] { return hostWindow->isShowing(); }, 20000));
    embedding.setSize (300, 200);

    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    XResizeWindow (display, plugInWindow.getId(), 320, 210);
    XSync (display, False);

    const auto sizeOfThePlugInWindow = [&]
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, plugInWindow.getId(), &attributes);
        return juce::Point<int> (attributes.width, attributes.height);
    };
    EXPECT_TRUE (StandaloneTesting::waitUntil ([&] { return sizeOfThePlugInWindow() == juce::Point<int> (300, 200); }, 20000))
        << sizeOfThePlugInWindow().toString();
    XCloseDisplay (display);

    hostWindow->clearContentComponent();
}
