#include "PrivateDisplay.h"

#include <cstdlib>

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
}

bool PrivateDisplay::useForThisProgram()
{
    static Server server;
    if (server.display.isEmpty())
        return false;

    setenv ("DISPLAY", server.display.toRawUTF8(), 1);
    return true;
}
