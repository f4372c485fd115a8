#include "JackServer.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
    juce::String uniqueServerName()
    {
        return "kestrovan-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random().nextInt (1000000));
    }
}

JackServer::JackServer (const juce::File& logFile)
    : name (uniqueServerName()),
      process ({ "jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256" }, logFile)
{
    setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
}
