#include <gtest/gtest.h>

#include "support/LocalNewsServer.h"
#include "support/Vst3PluginHost.h"

// Hosts scan a plug-in by creating and deleting it at once, then unload the
// module. The news workers those instances start must never outlive its code.
TEST (Vst3News, InstancesDeletedWhileTheNewsServerStallsAreHarmless)
{
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());
    setenv ("KESTROVAN_NEWS_SERVER", server.addressFor ("stall").toRawUTF8(), 1);

    for (int i = 0; i < 8; ++i)
    {
        Vst3PluginHost host;
        ASSERT_TRUE (host.isLoaded());
    }

    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    host.instance().prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    host.instance().processBlock (buffer, midi);

    unsetenv ("KESTROVAN_NEWS_SERVER");
    // The process now ends with workers still waiting on the server: the module's
    // shut-down waits for them, bounded, instead of unmapping code they run.
}
