#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "DesktopWindows.h"
#include "JackProbe.h"
#include "JackServer.h"
#include "ProgramProcess.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{
    // Time-outs only bound a hang; every wait polls for its condition.
    constexpr int startTimeoutMs = 60000;
    constexpr int quitTimeoutMs = 60000;

    const juce::String programPath = KESTROVAN_STANDALONE_PATH;
    const juce::Point<int> storedPosition { 200, 150 };
    const juce::String changedParameter = "kestrovan-mid";

    using StandaloneTesting::findParameter;
    using StandaloneTesting::settingsOptions;

    /** The processor's state with one parameter moved away from its default, and that parameter's value. */
    std::pair<juce::String, float> changedProcessorState()
    {
        WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        auto* parameter = findParameter (*processor, changedParameter);
        parameter->setValueNotifyingHost (0.875f);

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return { state.toBase64Encoding(), parameter->getValue() };
    }

    std::optional<float> parameterInStoredState (const juce::String& base64)
    {
        juce::MemoryBlock state;
        if (! state.fromBase64Encoding (base64) || state.isEmpty())
            return std::nullopt;

        WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        processor->setStateInformation (state.getData(), (int) state.getSize());
        return findParameter (*processor, changedParameter)->getValue();
    }

    /** Correlation of the signal with itself one period later: near 1 for a steady periodic signal. */
    double periodicity (const std::vector<float>& samples, size_t begin, size_t period)
    {
        double product = 0.0, energyA = 0.0, energyB = 0.0;

        for (auto i = begin; i + period < samples.size(); ++i)
        {
            product += samples[i] * samples[i + period];
            energyA += samples[i] * samples[i];
            energyB += samples[i + period] * samples[i + period];
        }

        return energyA > 0.0 && energyB > 0.0 ? product / std::sqrt (energyA * energyB) : 0.0;
    }

    double rms (const std::vector<float>& samples, size_t begin)
    {
        double sum = 0.0;
        for (auto i = begin; i < samples.size(); ++i)
            sum += samples[i] * samples[i];

        return samples.size() > begin ? std::sqrt (sum / (double) (samples.size() - begin)) : 0.0;
    }

    class StandaloneProgram : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (juce::File (programPath).existsAsFile()) << programPath;
            ASSERT_TRUE (windows.isOpen()) << "no X display: run under xvfb-run";
            ASSERT_TRUE (probe.isConnectedToServer()) << jack.process.getLog();
        }

        void TearDown() override
        {
            if (HasFailure())
                std::cerr << "JACK server's log:\n" << jack.process.getLog() << std::endl;
        }

        juce::File settingsFile() const
        {
            return home.getConfig().getChildFile ("Vontra DSP").getChildFile ("Kestrovan").getChildFile ("Kestrovan.settings");
        }

        std::unique_ptr<ProgramProcess> startProgram (const juce::String& logName)
        {
            auto program = std::make_unique<ProgramProcess> (juce::StringArray { programPath }, home.getHome().getChildFile (logName));
            startedPrograms.push_back ((int) program->getPid());
            return program;
        }

        /** The windows of the programs this test started (other tests' windows may share the display). */
        std::vector<unsigned long> programWindows() const
        {
            return windows.findWindows ("Kestrovan", startedPrograms);
        }

        /** Waits for the program's window and its JACK ports. */
        void waitUntilRunning (ProgramProcess& program)
        {
            const auto ready = pollUntil ([&]
            {
                return ! program.isRunning()
                    || (programWindows().size() == 1 && probe.portExists ("Kestrovan:out_1"));
            }, startTimeoutMs);

            ASSERT_TRUE (ready && program.isRunning()) << program.getLog();
        }

        /** Closes the window as a user does. The program may still be replacing its
            first window with the one under the native title bar, so the request goes
            to whichever window is there until the program has ended. */
        void quit (ProgramProcess& program)
        {
            pollUntil ([&]
            {
                for (auto window : programWindows())
                    windows.requestClose (window);

                return program.waitForExit (1000).has_value();
            }, quitTimeoutMs);

            EXPECT_EQ (program.waitForExit (0), std::optional<int> (0)) << program.getLog();

            // JACK drops a client's ports a little after its process has gone; a
            // program started before that would get a client name of its own.
            EXPECT_TRUE (pollUntil ([&] { return ! probe.portExists ("Kestrovan:out_1"); }, quitTimeoutMs));
        }

        void expectWindowAt (juce::Point<int> position)
        {
            std::optional<juce::Point<int>> found;
            EXPECT_TRUE (pollUntil ([&]
            {
                const auto all = programWindows();
                found = all.size() == 1 ? windows.getPosition (all.front()) : std::nullopt;
                return found == position;
            }, startTimeoutMs)) << (found.has_value() ? found->toString() : juce::String ("no window"));
        }

        juce::String describeConnections() const
        {
            juce::String text;
            for (auto port : { "Kestrovan:in_1", "Kestrovan:in_2", "Kestrovan:out_1", "Kestrovan:out_2" })
                text << port << " -> [" << probe.getConnections (port).joinIntoString (", ") << "] ";
            return text;
        }

        /** JACK with only the first input, which the defaults never do. */
        static std::unique_ptr<juce::XmlElement> storedDeviceSetup()
        {
            auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
            setup->setAttribute ("deviceType", "JACK");
            setup->setAttribute ("audioOutputDeviceName", "system");
            setup->setAttribute ("audioInputDeviceName", "system");
            setup->setAttribute ("audioDeviceRate", 48000.0);
            setup->setAttribute ("audioDeviceInChans", "1");
            setup->setAttribute ("audioDeviceOutChans", "11");
            return setup;
        }

        /** The stored device setup asks for JACK with only the first input, which the defaults never do. */
        void expectStoredDeviceSetupInUse (ProgramProcess& program)
        {
            // The program connects its ports one after the other: wait for all three.
            EXPECT_TRUE (pollUntil ([&]
            {
                return probe.getConnections ("Kestrovan:in_1").contains ("system:capture_1")
                    && probe.getConnections ("Kestrovan:out_1").contains ("system:playback_1")
                    && probe.getConnections ("Kestrovan:out_2").contains ("system:playback_2");
            }, startTimeoutMs)) << describeConnections() << program.getLog();
            EXPECT_TRUE (probe.getConnections ("Kestrovan:in_2").isEmpty());
        }

        TemporaryHome home;
        JackServer jack { home.getHome().getChildFile ("jackd.log") };
        JackProbe probe { jack.name, startTimeoutMs };
        DesktopWindows windows;
        std::vector<int> startedPrograms;
    };
}

TEST_F (StandaloneProgram, RunsOnJackAndKeepsItsSettingsFromOneStartToTheNext)
{
    const auto [storedState, storedValue] = changedProcessorState();
    {
        juce::PropertiesFile settings (settingsFile(), settingsOptions());
        settings.setValue ("audioSetup", storedDeviceSetup().get());
        settings.setValue ("shouldMuteInput", false);
        settings.setValue ("windowX", storedPosition.x);
        settings.setValue ("windowY", storedPosition.y);
        settings.setValue ("filterState", storedState);
        ASSERT_TRUE (settings.save());
    }

    auto program = startProgram ("first-start.log");
    ASSERT_NO_FATAL_FAILURE (waitUntilRunning (*program));
    expectWindowAt (storedPosition);
    expectStoredDeviceSetupInUse (*program);

    // A second start hands over to the running program and ends without a window.
    auto second = startProgram ("second-start.log");
    EXPECT_EQ (second->waitForExit (startTimeoutMs), std::optional<int> (0)) << second->getLog();
    EXPECT_TRUE (second->getLog().contains ("already running")) << second->getLog();
    EXPECT_TRUE (program->isRunning());
    EXPECT_EQ (programWindows().size(), 1u);

    // A sine played into the program's input comes out of its output, processed but steady.
    ASSERT_TRUE (probe.connect ("Kestrovan:in_1", "Kestrovan:out_1"));
    const auto period = (size_t) std::lround (probe.getSampleRate() / JackProbe::sineFrequency);
    const auto recording = probe.record ((int) probe.getSampleRate(), startTimeoutMs);
    ASSERT_FALSE (recording.empty()) << "JACK stopped delivering audio";
    const auto settled = recording.size() / 2;
    EXPECT_GT (rms (recording, settled), 0.01);
    EXPECT_GT (periodicity (recording, settled, period), 0.9);

    quit (*program);

    {
        juce::PropertiesFile settings (settingsFile(), settingsOptions());
        EXPECT_EQ (settings.getIntValue ("windowX"), storedPosition.x);
        EXPECT_EQ (settings.getIntValue ("windowY"), storedPosition.y);
        EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));
        EXPECT_EQ (parameterInStoredState (settings.getValue ("filterState")), std::optional<float> (storedValue));

        const auto setup = settings.getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("deviceType"), "JACK");
        EXPECT_EQ (setup->getStringAttribute ("audioInputDeviceName"), "system");
        EXPECT_EQ (setup->getStringAttribute ("audioDeviceInChans"), "1") << setup->toString() << program->getLog();
    }

    // The next start takes everything back from what the first one stored.
    auto restarted = startProgram ("next-start.log");
    ASSERT_NO_FATAL_FAILURE (waitUntilRunning (*restarted));
    expectWindowAt (storedPosition);
    expectStoredDeviceSetupInUse (*restarted);
    quit (*restarted);

    juce::PropertiesFile settings (settingsFile(), settingsOptions());
    EXPECT_EQ (parameterInStoredState (settings.getValue ("filterState")), std::optional<float> (storedValue));
}

TEST_F (StandaloneProgram, ABusyJackServerStillGetsTheStoredChannelsBackOnTheNextStart)
{
    // A client that takes 40 ms over each 5 ms cycle keeps the server busy, as
    // a loaded machine does: new connections then show a moment after they
    // are made, later than the program's device has opened.
    probe.cycleDelayMs = 40;
    {
        juce::PropertiesFile settings (settingsFile(), settingsOptions());
        settings.setValue ("audioSetup", storedDeviceSetup().get());
        ASSERT_TRUE (settings.save());
    }

    auto program = startProgram ("first-start.log");
    ASSERT_NO_FATAL_FAILURE (waitUntilRunning (*program));
    expectStoredDeviceSetupInUse (*program);
    quit (*program);

    {
        juce::PropertiesFile settings (settingsFile(), settingsOptions());
        const auto setup = settings.getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("audioDeviceInChans"), "1") << setup->toString();
        EXPECT_EQ (setup->getStringAttribute ("audioDeviceOutChans"), "11") << setup->toString();
    }

    auto restarted = startProgram ("next-start.log");
    ASSERT_NO_FATAL_FAILURE (waitUntilRunning (*restarted));
    expectStoredDeviceSetupInUse (*restarted);
    quit (*restarted);
}

TEST_F (StandaloneProgram, FirstStartOpensCentredWithTheInputMutedAndStoresEverything)
{
    auto program = startProgram ("first-start.log");
    ASSERT_NO_FATAL_FAILURE (waitUntilRunning (*program));

    const auto screenCentre = windows.getScreenBounds().getCentre();
    std::optional<juce::Rectangle<int>> bounds;
    EXPECT_TRUE (pollUntil ([&]
    {
        const auto all = programWindows();
        bounds = all.size() == 1 ? windows.getBounds (all.front()) : std::nullopt;
        return bounds.has_value() && bounds->getCentre().getDistanceFrom (screenCentre) <= 4;
    }, startTimeoutMs)) << (bounds.has_value() ? bounds->toString() : juce::String ("no window"));

    // Muted input: the sine never reaches the output.
    ASSERT_TRUE (probe.connect ("Kestrovan:in_1", "Kestrovan:out_1"));
    const auto recording = probe.record ((int) probe.getSampleRate() / 2, startTimeoutMs);
    ASSERT_FALSE (recording.empty());
    EXPECT_LT (rms (recording, recording.size() / 2), 1.0e-4);

    quit (*program);

    juce::PropertiesFile settings (settingsFile(), settingsOptions());
    for (const auto* key : { "audioSetup", "shouldMuteInput", "filterState", "windowX", "windowY" })
        EXPECT_TRUE (settings.containsKey (key)) << key;

    EXPECT_TRUE (settings.getBoolValue ("shouldMuteInput", false));
    EXPECT_NE (settings.getIntValue ("windowX", -100), -100);
}

TEST_F (StandaloneProgram, AKillLosesAtMostTheLastSecondsAndTheNextStartClearsWhatKillsLeft)
{
    // What a crash in the middle of a take and a kill in JUCE's settings save left.
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE (folder.createDirectory());
    const auto staleTake = folder.getChildFile ("TmpRec.wav");
    const auto staleSettings = folder.getChildFile ("Kestrovan_temp5eed1e55.settings");
    ASSERT_TRUE (staleTake.replaceWithText ("RIFF"));
    ASSERT_TRUE (staleSettings.replaceWithText ("<PROPERTIES/>"));

    auto program = startProgram ("killed.log");
    ASSERT_NO_FATAL_FAILURE (waitUntilRunning (*program));
    EXPECT_TRUE (pollUntil ([&] { return ! staleTake.exists() && ! staleSettings.exists(); }, startTimeoutMs));

    // Nobody quits: the session is on disk within seconds all the same.
    const auto everythingStored = [&]
    {
        juce::PropertiesFile settings (settingsFile(), settingsOptions());
        for (const auto* key : { "audioSetup", "shouldMuteInput", "filterState", "windowX", "windowY" })
            if (! settings.containsKey (key))
                return false;
        return true;
    };
    EXPECT_TRUE (pollUntil (everythingStored, startTimeoutMs)) << settingsFile().loadFileAsString();

    program->kill();
    EXPECT_TRUE (everythingStored());
    for (const auto& name : folder.findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_FALSE (name.getFileName().contains ("_temp")) << name.getFullPathName();

    EXPECT_TRUE (pollUntil ([&] { return ! probe.portExists ("Kestrovan:out_1"); }, quitTimeoutMs));
}

TEST_F (StandaloneProgram, WithoutAnAudioDeviceItSaysSoAndStillRuns)
{
    // No server of that name: the JACK device cannot open, and this machine has no sound card.
    const auto server = juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", {});
    setenv ("JACK_DEFAULT_SERVER", "kestrovan-no-such-server", 1);
    auto program = startProgram ("no-device.log");
    setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);

    EXPECT_TRUE (pollUntil ([&] { return ! program->isRunning() || programWindows().size() == 1; },
                            startTimeoutMs));
    ASSERT_TRUE (program->isRunning()) << program->getLog();

    if (probe.portExists ("Kestrovan:out_1"))
        GTEST_SKIP() << "a sound card of this machine opened";

    EXPECT_TRUE (pollUntil ([&] { return program->getLog().contains ("no audio device"); }, startTimeoutMs))
        << program->getLog();
    quit (*program);
}

namespace
{
    /** Every file and folder under the folder, as paths relative to it. */
    juce::StringArray everythingUnder (const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            paths.add (entry.getFile().getRelativePathFrom (folder));

        paths.sort (false);
        return paths;
    }
}

TEST_F (StandaloneProgram, WithoutADisplayItSaysSoAndEndsTouchingNoFile)
{
    // A JACK server runs (the fixture's): the program would open its device first.
    ASSERT_TRUE (home.getConfig().createDirectory());
    const auto log = home.getHome().getParentDirectory().getChildFile (home.getHome().getFileName() + "-no-display.log");
    const auto before = everythingUnder (home.getHome());

    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    unsetenv ("DISPLAY");
    ProgramProcess program (juce::StringArray { programPath }, log);
    setenv ("DISPLAY", display.toRawUTF8(), 1);

    const auto exitCode = program.waitForExit (startTimeoutMs);
    const auto output = program.getLog();
    log.deleteFile();

    ASSERT_TRUE (exitCode.has_value()) << "still running without a display\n" << output;
    EXPECT_GT (*exitCode, 0) << "a signal (negative) is a crash\n" << output;
    EXPECT_TRUE (output.contains ("needs a graphical display")) << output;

    // No settings, lock, take, preset or MIDI map file: nothing at all.
    EXPECT_EQ (everythingUnder (home.getHome()).joinIntoString ("\n"), before.joinIntoString ("\n"));
    EXPECT_FALSE (probe.portExists ("Kestrovan:out_1"));
}
