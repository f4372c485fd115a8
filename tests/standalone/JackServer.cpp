#include "JackServer.h"

#include <jack/jack.h>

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
      process (commandLine (name), logFile)
{
    setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
}

juce::StringArray JackServer::commandLine (const juce::String& serverName)
{
    return { "jackd", "--no-realtime", "-t", "10000", "-n", serverName, "-d", "dummy", "-r", "48000", "-p", "256" };
}

bool JackServer::answers (const juce::String& serverName)
{
    jack_status_t status {};
    auto* client = jack_client_open ("kestrovan-test-check", (jack_options_t) (JackNoStartServer | JackServerName),
                                     &status, serverName.toRawUTF8());
    if (client == nullptr)
        return false;

    jack_client_close (client);
    return true;
}
