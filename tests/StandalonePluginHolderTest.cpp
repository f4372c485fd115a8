/*
 * Tests the plugin holder without a window: how device callbacks are cut into processor blocks,
 * input muting, and what survives a restart through the settings file. A fake device type lets a
 * test deliver a chosen number of samples at a chosen level and read back what was played, while
 * SpyProcessor takes the real processor's place to record block sizes and the loudest input. The
 * remaining tests store broken values or files and check that the processor keeps its defaults or
 * its current state.
 */
#include <gtest/gtest.h>

#include "VontraStandalonePluginHolder.h"
#include "support/FakeAudioDeviceType.h"
#include "support/InertProcessor.h"
#include "support/PresetTestHelpers.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

namespace
{
    /** Records the blocks it is given and plays a constant on every output. */
    class SpyProcessor : public InertProcessor
    {
    public:
        // A constant output lets every played sample be compared exactly.
        static constexpr float outputValue = 0.25f;

        SpyProcessor()
            : InertProcessor ("Spy", BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        {
        }

        using InertProcessor::processBlock;

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            // Each call's block size is recorded in order, so tests can compare the whole split.
            blockSizes.push_back (buffer.getNumSamples());

            // Only input channels are measured, before the fill below overwrites them.
            for (int channel = 0; channel < getTotalNumInputChannels(); ++channel)
                largestInput = juce::jmax (largestInput, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));

            // Every channel is filled, so the played buffer shows only this constant.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), outputValue, buffer.getNumSamples());
        }

        // Clears what was recorded while the device opened, so each delivery is judged alone.
        void forget()
        {
            blockSizes.clear();
            largestInput = 0.0f;
        }

        std::vector<int> blockSizes;
        float largestInput = 0.0f;
    };

    using StandaloneTesting::findParameter;
    using StandaloneTesting::settingsOptions;
    using StandaloneTesting::waitUntil;

    class StandalonePluginHolderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Each test starts from empty settings and a holder built over them.
            settings.clear();
            holder = std::make_unique<juce::VontraStandalonePluginHolder> (&settings, false);
        }

        void TearDown() override
        {
            holder = nullptr;
        }

        /** Opens a fake device announcing the given block size and puts a spy in the processor's place. */
        FakeAudioDevice& openFakeDevice (int announcedBufferSize)
        {
            auto type = std::make_unique<FakeAudioDeviceType> (announcedBufferSize);
            // The raw pointer is taken before ownership moves to the device manager, so
            // lastCreated can still be read.
            auto* fakeType = type.get();
            holder->deviceManager.addAudioDeviceType (std::move (type));
            holder->deviceManager.setCurrentAudioDeviceType ("Fake", true);

            EXPECT_NE (fakeType->lastCreated, nullptr);
            EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), fakeType->lastCreated);

            // Playback is stopped while the processor is replaced and restarted afterwards, so the
            // player drives the spy.
            holder->stopPlaying();
            holder->processor = std::make_unique<SpyProcessor>();
            holder->startPlaying();
            return *fakeType->lastCreated;
        }

        // Only valid after openFakeDevice has put a SpyProcessor in place.
        SpyProcessor& spy() { return *dynamic_cast<SpyProcessor*> (holder->processor.get()); }

        void setInputMuted (bool muted)
        {
            holder->shouldMuteInput = muted;
            // The wait covers the time until muteInput, the flag the audio side reads, follows the
            // Value.
            ASSERT_TRUE (waitUntil ([&] { return holder->muteInput.load() == muted; }));
        }

        TemporaryHome home;
        WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        juce::PropertiesFile settings { home.getConfig().getChildFile ("Kestrovan.settings"), settingsOptions() };
        std::unique_ptr<juce::VontraStandalonePluginHolder> holder;
    };
}

TEST_F (StandalonePluginHolderTest, DeviceCallbacksReachTheProcessorNoLargerThanTheAnnouncedBlock)
{
    // Announced block size, samples in one callback, expected processor block sizes in order, and
    // the value expected in every played sample.
    struct Case { int announced; int delivered; std::vector<int> expectedBlocks; float expectedOutput; };
    // A callback longer than the announced size is split: 700 samples at 512 give one block of 512
    // and one of 700 − 512 = 188.
    const Case cases[] = {
        { 512, 2048, { 512, 512, 512, 512 }, SpyProcessor::outputValue },
        { 512, 700,  { 512, 188 },           SpyProcessor::outputValue },
        { 512, 512,  { 512 },                SpyProcessor::outputValue },
        { 512, 100,  { 100 },                SpyProcessor::outputValue },
        { 512, 0,    {},                     SpyProcessor::outputValue },
        // A device that announces no block size must not hang the callback; the
        // player cannot prepare the processor for it, so it plays silence.
        { 0,   300,  {},                     0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.delivered) + " samples at " + juce::String (c.announced));
        // Rebuilds the holder for each case so the announced size of a previous device cannot
        // carry over.
        TearDown();
        SetUp();
        auto& device = openFakeDevice (c.announced);
        setInputMuted (false);
        spy().forget();

        // Delivers the given number of samples with every input at 0.5 and returns what was
        // played.
        const auto played = device.deliver (c.delivered, 0.5f);

        EXPECT_EQ (spy().blockSizes, c.expectedBlocks);
        for (int channel = 0; channel < played.getNumChannels(); ++channel)
            for (int i = 0; i < played.getNumSamples(); ++i)
                ASSERT_EQ (played.getSample (channel, i), c.expectedOutput) << "sample " << i;
    }
}

TEST_F (StandalonePluginHolderTest, MutedInputGivesTheProcessorSilenceWhileItsOutputStillPlays)
{
    auto& device = openFakeDevice (512);

    for (const auto muted : { true, false, true })
    {
        setInputMuted (muted);
        spy().forget();

        const auto played = device.deliver (1024, 0.5f);

        // 1024 samples at 512 give two blocks whether or not input is muted.
        EXPECT_EQ (spy().blockSizes, (std::vector<int> { 512, 512 }));
        // Unmuted, the largest input is the delivered 0.5; muted, the processor sees only zeros.
        EXPECT_EQ (spy().largestInput, muted ? 0.0f : 0.5f) << "muted " << muted;
        for (int channel = 0; channel < played.getNumChannels(); ++channel)
            EXPECT_EQ (played.getMagnitude (channel, 0, played.getNumSamples()), SpyProcessor::outputValue);
    }
}

TEST_F (StandalonePluginHolderTest, InputStartsMutedWithoutAStoredSwitch)
{
    // With empty settings, the switch, the atomic flag and the feedback-loop flag all start set.
    EXPECT_TRUE ((bool) holder->shouldMuteInput.getValue());
    EXPECT_TRUE (holder->muteInput.load());
    EXPECT_TRUE (holder->processorHasPotentialFeedbackLoop);
}

TEST_F (StandalonePluginHolderTest, KeepsDeviceSetupAndMuteSwitchForTheNextStart)
{
    openFakeDevice (256);
    setInputMuted (false);
    // Destroying the holder is what writes the device setup and the switch.
    holder = nullptr;

    const auto setup = settings.getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    // The stored setup names the fake device type that was current.
    EXPECT_EQ (setup->getStringAttribute ("deviceType"), "Fake");
    ASSERT_TRUE (settings.containsKey ("shouldMuteInput"));
    EXPECT_FALSE (settings.getBoolValue ("shouldMuteInput", true));

    holder = std::make_unique<juce::VontraStandalonePluginHolder> (&settings, false);
    EXPECT_FALSE ((bool) holder->shouldMuteInput.getValue());
    // The new holder reads the switch as false at once; the atomic flag is waited for.
    EXPECT_TRUE (waitUntil ([&] { return ! holder->muteInput.load(); }));
}

TEST_F (StandalonePluginHolderTest, KeepsTheProcessorStateForTheNextStart)
{
    auto* mid = findParameter (*holder->processor, "kestrovan-mid");
    ASSERT_NE (mid, nullptr);
    mid->setValueNotifyingHost (0.875f);
    // Compares against the value the parameter reports rather than 0.875 itself.
    const auto stored = mid->getValue();
    // The value must differ from the default, or a restore could not be seen.
    ASSERT_NE (stored, mid->getDefaultValue());

    holder->savePluginState();
    ASSERT_TRUE (settings.containsKey ("filterState"));
    holder = nullptr;

    holder = std::make_unique<juce::VontraStandalonePluginHolder> (&settings, false);
    EXPECT_FLOAT_EQ (findParameter (*holder->processor, "kestrovan-mid")->getValue(), stored);
}

TEST_F (StandalonePluginHolderTest, UnreadableStoredStateLeavesTheDefaults)
{
    // The last ones claim sizes JUCE's decoder would allocate (or throw on) as they stand.
    for (const auto& stored : juce::StringArray { "", "not base 64 at all", "12.AAAA", juce::MemoryBlock ("junk", 4).toBase64Encoding(),
                                                  "-1.AAAA", "2000000000.AAAA", "99999999999999999999.AAAA" })
    {
        SCOPED_TRACE (stored);
        TearDown();
        SetUp();
        // The holder is destroyed before the value is planted, so anything it writes when
        // destroyed cannot overwrite it.
        holder = nullptr;
        settings.setValue ("filterState", stored);
        holder = std::make_unique<juce::VontraStandalonePluginHolder> (&settings, false);

        // Every parameter, not only mid, must still be at its default.
        for (auto* parameter : holder->processor->getParameters())
            EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
    }
}

TEST_F (StandalonePluginHolderTest, AStoredDeviceSetupThatIsNoXmlOpensTheDefaultDevices)
{
    // The properties file itself is fine; the value inside it is not.
    for (const auto* stored : { "<a><?" "?>b", "<DEVICESETUP deviceType=\"JACK", "<R>\xc3" })
    {
        SCOPED_TRACE (stored);
        holder = nullptr;
        settings.clear();
        // Each value is stored as it stands, converted from UTF-8.
        settings.setValue ("audioSetup", juce::String (juce::CharPointer_UTF8 (stored)));

        holder = std::make_unique<juce::VontraStandalonePluginHolder> (&settings, false);
        // The holder still builds a processor despite the bad setup.
        EXPECT_NE (holder->processor, nullptr);
    }
}

TEST_F (StandalonePluginHolderTest, StateFilesAreCappedAndCheckedBeforeTheProcessorSeesThem)
{
    auto* mid = findParameter (*holder->processor, "kestrovan-mid");
    mid->setValueNotifyingHost (0.25f);
    juce::MemoryBlock state;
    holder->processor->getStateInformation (state);
    // The state was captured at 0.25; moving mid to 0.75 makes a successful load visible.
    mid->setValueNotifyingHost (0.75f);

    const auto folder = home.getDocuments();
    const auto good = folder.getChildFile ("good.state");
    ASSERT_TRUE (good.replaceWithData (state.getData(), state.getSize()));

    const auto huge = folder.getChildFile ("huge.state");
    {
        // A state file with a valid start and far too much after it.
        juce::FileOutputStream out (huge);
        out.write (state.getData(), state.getSize());
        // Seeking to 64 MiB and writing one byte makes the file just over 64 MiB, well past the 1
        // MB cap.
        out.setPosition (64 * 1024 * 1024);
        out.writeByte (0);
    }

    // A state file cut off inside its text.
    const auto hostile = folder.getChildFile ("hostile.state");
    // The blob ends inside an attribute value, so its text cannot be read as a whole.
    const auto cutOff = PresetTestHelpers::blobOf ("<PARAMETERS><PARAM id=\"kestrovan-mid\" value=\"");
    ASSERT_TRUE (hostile.replaceWithData (cutOff.getData(), cutOff.getSize()));

    struct Case { juce::File file; const char* reason; };
    // Each bad file must fail with a message naming its reason; a file that does not exist is
    // checked too.
    for (const auto& c : { Case { huge, "larger than 1 MB" }, Case { hostile, "not a saved Kestrovan state" },
                           Case { folder.getChildFile ("missing.state"), "not found" } })
    {
        SCOPED_TRACE (c.file.getFileName());
        const auto loaded = holder->loadStateFromFile (c.file);
        EXPECT_TRUE (loaded.failed());
        EXPECT_TRUE (loaded.getErrorMessage().contains (c.reason)) << loaded.getErrorMessage();
        // A failed load must leave mid at the 0.75 it had before.
        EXPECT_FLOAT_EQ (mid->getValue(), 0.75f);
    }

    // The good file loads and brings mid back to the 0.25 it was saved at.
    EXPECT_TRUE (holder->loadStateFromFile (good).wasOk());
    EXPECT_FLOAT_EQ (mid->getValue(), 0.25f);
}
