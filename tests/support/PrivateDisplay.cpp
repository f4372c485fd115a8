#include "PrivateDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <signal.h>
#include <unistd.h>

namespace
{
    /** The server process, ended with the program. */
    struct Server
    {
        Server()
        {
            // -displayfd 1: the server picks a free display and writes its number to us.
            // -terminate: it also ends when its last client goes, should this program crash.
            if (! process.start (juce::StringArray { "Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24",
                                                     "-nolisten", "tcp", "-terminate" },
                                 juce::ChildProcess::wantStdOut))
                return;

            juce::String number;
            char character = 0;
            while (process.readProcessOutput (&character, 1) == 1 && character != '\n')
                number += character;

            if (number.trim().containsOnly ("0123456789") && number.trim().isNotEmpty())
                display = ":" + number.trim();
        }

        ~Server() { process.kill(); }

        juce::ChildProcess process;
        juce::String display;
    };

    /** The window manager, ended with the program (it also ends with its server). */
    struct WindowManager
    {
        WindowManager()
        {
            // Held open all along: the server ends when its last client goes,
            // which a look of ours before the window manager connects would be.
            display = XOpenDisplay (nullptr);
            if (display == nullptr || ! process.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
                return;

            // Time-out only bounds a hang.
            for (int attempt = 0; attempt < 400 && ! running; ++attempt)
            {
                running = PrivateDisplay::windowManagerRuns (display);
                if (! running)
                    juce::Thread::sleep (50);
            }
        }

        ~WindowManager()
        {
            process.kill();
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Display* display = nullptr;
        juce::ChildProcess process;
        bool running = false;
    };
}

bool PrivateDisplay::useForThisProgram()
{
    static Server server;
    if (server.display.isEmpty())
        return false;

    setenv ("DISPLAY", server.display.toRawUTF8(), 1);
    return true;
}

bool PrivateDisplay::startWindowManager()
{
    static WindowManager windowManager;
    return windowManager.running;
}

std::unique_ptr<PrivateDisplay::WindowManagerPause> PrivateDisplay::pauseWindowManager()
{
    if (! startWindowManager())
        return nullptr;

    // JUCE's ChildProcess keeps its process ID to itself.
    juce::ChildProcess finder;
    if (! finder.start (juce::StringArray { "pgrep", "-x", "-P", juce::String (getpid()), "openbox" }))
        return nullptr;

    const auto processId = finder.readAllProcessOutput().trim().getIntValue();
    if (processId <= 0 || kill (processId, SIGSTOP) != 0)
        return nullptr;

    auto pause = std::make_unique<WindowManagerPause>();
    pause->processId = processId;
    return pause;
}

PrivateDisplay::WindowManagerPause::~WindowManagerPause()
{
    kill (processId, SIGCONT);
}

bool PrivateDisplay::windowManagerRuns (void* xDisplay)
{
    auto* display = static_cast<Display*> (xDisplay);
    Atom type = 0;
    int format = 0;
    unsigned long numItems = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    const auto found = XGetWindowProperty (display, DefaultRootWindow (display),
                                           XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                           AnyPropertyType, &type, &format, &numItems, &bytesLeft, &data) == Success
                       && numItems == 1;
    if (data != nullptr)
        XFree (data);

    return found;
}
