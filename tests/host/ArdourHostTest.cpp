#include <gtest/gtest.h>

#include "support/TemporaryHome.h"

#include <map>
#include <optional>

// The built VST3 in a real host: Ardour 7, headless (ardour7-lua with its dummy
// backend's sine input), on a track with one input and a track with two. The
// session script is tests/host/ardour/MonoAndStereoTracks.lua.

namespace
{
    const juce::File ardourLua ("/usr/bin/ardour7-lua");
    const juce::File ardourLibraries ("/usr/lib/ardour7");

    /** Runs a program with these variables added to its environment, for at most
        that many seconds, and returns its output; nothing when it failed. */
    std::optional<juce::String> run (const juce::StringArray& variables, const juce::StringArray& command, int timeoutSeconds)
    {
        juce::StringArray arguments { "/usr/bin/env" };
        arguments.addArray (variables);
        arguments.addArray ({ "timeout", "-k", "10", juce::String (timeoutSeconds) });
        arguments.addArray (command);

        juce::ChildProcess process;
        if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return std::nullopt;

        // Read to the end (the time limit ends it), so that a full pipe never stalls it.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (20000);
        if (const auto code = process.getExitCode(); code != 0)
        {
            ADD_FAILURE() << command.joinIntoString (" ") << (code == 124 ? " did not finish in time:\n" : " failed:\n") << output;
            return std::nullopt;
        }
        return output;
    }

    /** "level <track> <channel> <dB>" lines of the script's output, by "<track> <channel>". */
    std::map<juce::String, float> levelsIn (const juce::String& output)
    {
        std::map<juce::String, float> levels;
        for (const auto& line : juce::StringArray::fromLines (output))
        {
            const auto words = juce::StringArray::fromTokens (line.trim(), " ", {});
            if (words.size() == 4 && words[0] == "level")
                levels[words[1] + " " + words[2]] = words[3].getFloatValue();
        }
        return levels;
    }
}

// Amp simulators live on mono tracks: the plug-in sounds on Ardour's 1-input
// track as on its 2-input track.
TEST (ArdourHost, ThePlugInSoundsOnAMonoTrackAndOnAStereoTrack)
{
    if (! ardourLua.existsAsFile())
        GTEST_SKIP() << "Ardour is not installed (Debian package ardour)";

   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    // A module built with a sanitizer runs only in a process that starts with
    // the sanitizer's runtime, which Ardour's programs do not.
    GTEST_SKIP() << "the plug-in is built with a sanitizer, which Ardour cannot load";
   #endif

    TemporaryHome home;
    const auto bundle = home.getHome().getChildFile (".vst3/Kestrovan.vst3");
    ASSERT_TRUE (bundle.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (KESTROVAN_VST3_PATH).copyDirectoryTo (bundle));
    // As the build left it: executable, and older than the scan's cache, which
    // Ardour takes only when it is newer than the module.
    const auto module = bundle.getChildFile ("Contents/x86_64-linux/Kestrovan.so");
    ASSERT_TRUE (module.setExecutePermission (true));
    ASSERT_TRUE (module.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1)));

    const juce::StringArray environment { "HOME=" + home.getHome().getFullPathName(),
                                          "LD_LIBRARY_PATH=" + ardourLibraries.getFullPathName() };
    ASSERT_TRUE (run (environment, { ardourLibraries.getChildFile ("ardour-vst3-scanner").getFullPathName(), "-f", "-q",
                                     bundle.getFullPathName() }, 120).has_value());

    const auto script = juce::File (KESTROVAN_SOURCE_DIR).getChildFile ("tests/host/ardour/MonoAndStereoTracks.lua");
    auto sessionEnvironment = environment;
    sessionEnvironment.add ("KESTROVAN_ARDOUR_SESSION=" + home.getHome().getChildFile ("session").getFullPathName());
    sessionEnvironment.add ("KESTROVAN_ARDOUR_PLUGIN=Kestrovan");
    const auto output = run (sessionEnvironment, { ardourLua.getFullPathName(), script.getFullPathName() }, 180);
    ASSERT_TRUE (output.has_value());

    const auto levels = levelsIn (*output);
    for (const auto* track : { "mono", "stereo" })
        for (const auto* channel : { "0", "1" })
        {
            const auto key = juce::String (track) + " " + channel;
            ASSERT_EQ (levels.count (key), 1u) << "no level for " << key << " in:\n" << *output;
            EXPECT_GT (levels.at (key), -70.0f) << "the " << track << " track is silent on output " << channel << ":\n" << *output;
        }
}
