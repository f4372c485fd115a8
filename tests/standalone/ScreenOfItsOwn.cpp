#include "ScreenOfItsOwn.h"

#include "support/PrivateDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
    // Only bounds a hang: the server writes its number, the window manager
    // says on the root window when it runs.
    constexpr int startTimeoutMs = 20000;

    /** The display number Xvfb wrote on a line of its own (-displayfd 1), once
        the line is whole. Displays that other servers took just before are
        reported on lines before it. */
    juce::String displayNumberIn (const juce::String& log)
    {
        auto lines = juce::StringArray::fromLines (log.upToLastOccurrenceOf ("\n", false, false));
        for (const auto& line : lines)
            if (line.trim().isNotEmpty() && line.trim().containsOnly ("0123456789"))
                return line.trim();

        return {};
    }
}

ScreenOfItsOwn::ScreenOfItsOwn (int width, int height, const juce::File& logFolder)
{
    hadDisplay = std::getenv ("DISPLAY") != nullptr;
    previousDisplay = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    const auto screen = juce::String (width) + "x" + juce::String (height) + "x24";
    const auto serverLog = logFolder.getChildFile ("xvfb-" + screen + ".log");
    serverLog.deleteFile();

    // -displayfd 1: the server picks a free display and writes its number first.
    server = std::make_unique<ProgramProcess> (juce::StringArray { "Xvfb", "-displayfd", "1", "-screen", "0", screen,
                                                                   "-nolisten", "tcp" }, serverLog);
    juce::String number;
    pollUntil ([&] { number = displayNumberIn (serverLog.loadFileAsString()); return number.isNotEmpty() || ! server->isRunning(); },
               startTimeoutMs);
    if (number.isEmpty())
        return;

    displayName = ":" + number;
    setenv ("DISPLAY", displayName.toRawUTF8(), 1);

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    windowManager = std::make_unique<ProgramProcess> (juce::StringArray { "openbox", "--sm-disable" },
                                                      logFolder.getChildFile ("openbox-" + screen + ".log"));
    ready = pollUntil ([&] { return PrivateDisplay::windowManagerRuns (display); }, startTimeoutMs);
    XCloseDisplay (display);
}

ScreenOfItsOwn::~ScreenOfItsOwn()
{
    windowManager = nullptr;
    server = nullptr;

    if (hadDisplay)
        setenv ("DISPLAY", previousDisplay.toRawUTF8(), 1);
    else
        unsetenv ("DISPLAY");
}

juce::String ScreenOfItsOwn::getLog() const
{
    return (server != nullptr ? server->getLog() : juce::String())
         + (windowManager != nullptr ? windowManager->getLog() : juce::String());
}
