#pragma once

#include "ProgramProcess.h"

/** A JACK server with the dummy back end (48 kHz, 256-sample periods) under a
    name of its own, so that parallel tests never meet. It becomes the default
    server of this process and of the programs it starts. */
class JackServer
{
public:
    explicit JackServer (const juce::File& logFile);

    /** The server's command line. Without real-time priority, on a busy machine,
        a client can miss JACK's default 500 ms reply time and be dropped with its
        ports (a player's real-time server keeps its clients' pace): these servers
        wait 10 s. */
    static juce::StringArray commandLine (const juce::String& serverName);

    /** True once a server of that name takes clients (it may still be starting, or gone). */
    static bool answers (const juce::String& serverName);

    const juce::String name;
    ProgramProcess process;
};
