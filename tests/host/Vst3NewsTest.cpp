#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "WebsiteNews.h"
#include "support/LocalNewsServer.h"
#include "support/Vst3PluginHost.h"

namespace
{
    /** Where the process that ends writes the time it began to end. Named by the
        test's own process; the process the death test starts inherits the name. */
    juce::File endStampFile()
    {
        if (std::getenv ("KESTROVAN_END_STAMP") == nullptr)
        {
            const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("kestrovan-news-end-" + juce::String ((int) ::getpid()));
            setenv ("KESTROVAN_END_STAMP", file.getFullPathName().toRawUTF8(), 1);
        }
        return juce::File (juce::String (std::getenv ("KESTROVAN_END_STAMP")));
    }

    /** A host that scans the plug-in (instances made and deleted at once), uses
        one instance, deletes it and quits while every news request stalls. */
    [[noreturn]] void scanUseAndQuit (const juce::File& stamp)
    {
        for (int i = 0; i < 8; ++i)
        {
            Vst3PluginHost scan;
            if (! scan.isLoaded())
                std::_Exit (2);
        }

        {
            Vst3PluginHost host;
            if (! host.isLoaded())
                std::_Exit (2);

            host.instance().prepareToPlay (48000.0, 256);
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            host.instance().processBlock (buffer, midi);
        }

        // The test program's temporary HOME: this process ends without removing it.
        const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
        if (home.getFileName().startsWith ("kestrovan-home-"))
            home.deleteRecursively();

        stamp.replaceWithText (juce::String (juce::Time::currentTimeMillis()));
        std::exit (0); // the module's statics go now: its worker registry waits for the workers
    }
}

// Hosts scan a plug-in by creating and deleting it at once, and quit soon after
// deleting the last instance. The news workers those instances started must end
// by their request's deadline, before the module's code and statics go, and never
// crash the host.
TEST (Vst3News, AHostQuittingWhileTheNewsServerStallsEndsWithinTheRequestDeadline)
{
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());
    setenv ("KESTROVAN_NEWS_SERVER", server.addressFor ("stall").toRawUTF8(), 1);

    const auto stamp = endStampFile();
    stamp.deleteFile();

    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (scanUseAndQuit (stamp), ::testing::ExitedWithCode (0), "");

    const auto endingMs = juce::Time::currentTimeMillis() - stamp.loadFileAsString().getLargeIntValue();
    EXPECT_TRUE (stamp.existsAsFile());
    EXPECT_LT (endingMs, WebsiteNews::requestTimeoutMs + 1500) << "the process waited for workers past their deadline";

    stamp.deleteFile();
    unsetenv ("KESTROVAN_NEWS_SERVER");
}
