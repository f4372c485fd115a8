#pragma once

#include "ProgramProcess.h"

/** A JACK server with the dummy back end (48 kHz, 256-sample periods) under a
    name of its own, so that parallel tests never meet. It becomes the default
    server of this process and of the programs it starts. */
class JackServer
{
public:
    explicit JackServer (const juce::File& logFile);

    const juce::String name;
    ProgramProcess process;
};
