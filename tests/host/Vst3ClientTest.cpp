#include <gtest/gtest.h>

#include <public.sdk/source/common/memorystream.h>

#include "Vst3Interfaces.h"
#include "support/Vst3PluginHost.h"

#include <cmath>
#include <cstring>

// The plug-in's VST3 client (JUCE's, built from the patched copy in
// tools/juce-patches) as hosts other than JUCE's own call it: through the
// VST3 interfaces, with the bus arrangements, process data, states and events
// that those hosts hand it.

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    /** Plays a 220 Hz sine into the first input channel (the others silent, as a
        host fills inputs that nothing feeds) and returns each output channel's RMS
        over the second half, in dB. */
    std::vector<float> playSine (Vst3Interfaces::Plugin& plugin, int inputChannels, int outputChannels)
    {
        Vst3Interfaces::Block block (inputChannels, outputChannels, blockSize);
        constexpr int numBlocks = 200;
        std::vector<double> sumsOfSquares ((size_t) outputChannels, 0.0);
        double phase = 0.0;

        for (int index = 0; index < numBlocks; ++index)
        {
            block.input.clear();
            for (int i = 0; i < blockSize; ++i, phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate)
                block.input.setSample (0, i, 0.25f * (float) std::sin (phase));

            EXPECT_EQ (block.processWith (plugin.processor()), kResultOk);

            if (index >= numBlocks / 2)
                for (int channel = 0; channel < outputChannels; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        sumsOfSquares[(size_t) channel] += juce::square ((double) block.output.getSample (channel, i));
        }

        std::vector<float> levels;
        for (auto sum : sumsOfSquares)
            levels.push_back (juce::Decibels::gainToDecibels ((float) std::sqrt (sum / (numBlocks / 2 * blockSize)), -200.0f));
        return levels;
    }

    juce::String arrangementName (Vst::SpeakerArrangement arrangement)
    {
        if (arrangement == Vst::SpeakerArr::kMono)    return "mono";
        if (arrangement == Vst::SpeakerArr::kStereo)  return "stereo";
        if (arrangement == Vst::kSpeakerL)            return "left";
        return juce::String::toHexString ((juce::int64) arrangement);
    }

    struct BusCase
    {
        const char* name;
        Vst::SpeakerArrangement input, output;
        int hostInputChannels, hostOutputChannels;
    };

    std::ostream& operator<< (std::ostream& out, const BusCase& c) { return out << c.name; }
}

//==============================================================================
// Ardour 7 on a 1-input track agrees a mono input with the plug-in, then hands
// two input channels (the second silent) in every block; other hosts hand
// exactly what they agreed. Each arrangement the plug-in accepts sounds with
// whatever channel count the host then brings.
class Vst3ClientBuses : public ::testing::TestWithParam<BusCase> {};

TEST_P (Vst3ClientBuses, TheTrackSoundsWithTheChannelsTheHostHands)
{
    const auto& c = GetParam();
    Vst3PluginHost host (sampleRate, blockSize);
    ASSERT_TRUE (host.isLoaded());
    Vst3Interfaces::Plugin plugin (host.instance());

    // The calls Ardour 7.3 makes when it puts the plug-in on a track: the buses
    // switched on, stereo agreed and activated; then, the track's channels known,
    // deactivated, the buses switched on again, the track's arrangement agreed, and
    // activated again.
    auto& component = plugin.component();
    EXPECT_EQ (component.activateBus (Vst::kEvent, Vst::kInput, 0, true), kResultTrue);
    auto agree = [&] (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
    {
        EXPECT_EQ (component.activateBus (Vst::kAudio, Vst::kInput, 0, true), kResultTrue);
        EXPECT_EQ (component.activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultTrue);
        return plugin.processor().setBusArrangements (&input, 1, &output, 1);
    };
    ASSERT_EQ (agree (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo), kResultTrue);
    plugin.start (sampleRate, blockSize);
    plugin.stop();
    ASSERT_EQ (agree (c.input, c.output), kResultTrue)
        << arrangementName (c.input) << " in, " << arrangementName (c.output) << " out";
    plugin.start (sampleRate, blockSize);

    const auto levels = playSine (plugin, c.hostInputChannels, c.hostOutputChannels);
    const auto agreedOutputs = Vst::SpeakerArr::getChannelCount (c.output);
    for (int channel = 0; channel < c.hostOutputChannels; ++channel)
    {
        if (channel < agreedOutputs)
            EXPECT_GT (levels[(size_t) channel], -50.0f) << "output channel " << channel << " is silent";
        else
            EXPECT_LT (levels[(size_t) channel], -150.0f) << "output channel " << channel << " beyond the arrangement";
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, Vst3ClientBuses,
    ::testing::Values (
        // What Ardour 7 does on a mono track, with either one-channel arrangement.
        BusCase { "MonoAgreedTwoChannelsGiven", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo, 2, 2 },
        BusCase { "LeftAgreedTwoChannelsGiven", Vst::kSpeakerL, Vst::SpeakerArr::kStereo, 2, 2 },
        BusCase { "MonoToMonoAgreedTwoChannelsEachGiven", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, 2, 2 },
        BusCase { "StereoAgreedOneChannelGiven", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, 1, 2 },
        // What works as agreed.
        BusCase { "StereoAsAgreed", Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, 2, 2 },
        BusCase { "MonoToStereoAsAgreed", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo, 1, 2 },
        BusCase { "MonoToMonoAsAgreed", Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, 1, 1 }),
    [] (const ::testing::TestParamInfo<BusCase>& test) { return std::string (test.param.name); });

//==============================================================================
namespace
{
    /** A component state whose private-data trailer (JUCE's bypass section: an
        8-byte zero, the section, its size, "JUCEPrivateData") says this size. */
    juce::MemoryBlock stateWithTrailerSize (const juce::MemoryBlock& pluginState, juce::uint64 size, size_t sectionBytes = 0)
    {
        juce::MemoryOutputStream out;
        out.write (pluginState.getData(), pluginState.getSize());
        out.writeInt64 (0);
        for (size_t i = 0; i < sectionBytes; ++i)
            out.writeByte (0);
        out.writeInt64 ((juce::int64) size);
        out.write ("JUCEPrivateData", 15);
        return out.getMemoryBlock();
    }

    /** A component state whose private-data section holds these bytes, its size told right. */
    juce::MemoryBlock stateWithPrivateSection (const void* section, size_t sectionBytes)
    {
        juce::MemoryOutputStream out;
        out.writeInt64 (0);
        out.write (section, sectionBytes);
        out.writeInt64 ((juce::int64) sectionBytes);
        out.write ("JUCEPrivateData", 15);
        return out.getMemoryBlock();
    }

    tresult setComponentState (Vst3Interfaces::Plugin& plugin, const juce::MemoryBlock& state)
    {
        // A host restores the bytes its project holds, as a stream it can size.
        auto* stream = new MemoryStream (const_cast<void*> (state.getData()), (TSize) state.getSize());
        const auto result = plugin.component().setState (stream);
        stream->release();
        return result;
    }
}

// A project file holds whatever it holds: a damaged trailer size must neither
// crash the host nor change the plug-in; a good one is still read.
TEST (Vst3ClientState, ImpossibleTrailerSizesAreRefusedWithoutHarm)
{
    Vst3PluginHost host (sampleRate, blockSize);
    ASSERT_TRUE (host.isLoaded());
    Vst3Interfaces::Plugin plugin (host.instance());
    const auto before = Vst3PluginHost::parameterValuesOf (host.instance());
    ASSERT_FALSE (before.empty());

    const juce::MemoryBlock nothing;
    struct Damaged { const char* name; juce::MemoryBlock state; };
    const Damaged damaged[] = {
        { "31 bytes, size 0xFFFFFF00", stateWithTrailerSize (nothing, 0xFFFFFF00u) },
        { "size of all the bytes", stateWithTrailerSize (nothing, 31) },
        { "one byte more than the section", stateWithTrailerSize (nothing, 9, 8) },
        { "size 2^63", stateWithTrailerSize (nothing, 0x8000000000000000ull) },
        { "size 2^64 - 1", stateWithTrailerSize (nothing, ~0ull) },
        // A section that claims 2^31 - 1 properties in a few bytes: read as it
        // claims, the host would hang on the project.
        { "a section claiming billions of properties",
          stateWithPrivateSection ("JUCEPrivateData\0\x04\xff\xff\xff\x7f", 21) },
    };

    for (const auto& d : damaged)
    {
        setComponentState (plugin, d.state);
        EXPECT_EQ (Vst3PluginHost::parameterValuesOf (host.instance()), before) << d.name;
    }

    // The plug-in still takes a good state after them, with its trailer.
    plugin.start (sampleRate, blockSize);
    const auto gain = plugin.idOf ("Kestrovan: Gain");
    const auto setGain = [&] (double value)
    {
        Vst3Interfaces::Block block (2, 2, blockSize);
        block.changes.add (gain, 0, value);
        EXPECT_EQ (block.processWith (plugin.processor()), kResultOk);
    };
    setGain (0.8);
    const auto withGain = Vst3PluginHost::parameterValuesOf (host.instance());
    const auto good = Vst3PluginHost::componentStateOf (host.instance());
    setGain (0.1);
    ASSERT_NE (Vst3PluginHost::parameterValuesOf (host.instance()), withGain);
    plugin.stop();

    EXPECT_EQ (setComponentState (plugin, good), kResultTrue);
    EXPECT_EQ (Vst3PluginHost::parameterValuesOf (host.instance()), withGain);
}

//==============================================================================
// A JUCE-based host hands a one-byte system-exclusive message (0xF0) as a data
// event of size -1; other sizes may be as wrong. Such events are dropped; the
// block around them plays.
TEST (Vst3ClientEvents, DataEventsOfImpossibleSizeAreDropped)
{
    Vst3PluginHost host (sampleRate, blockSize);
    ASSERT_TRUE (host.isLoaded());
    Vst3Interfaces::Plugin plugin (host.instance());
    plugin.start (sampleRate, blockSize);

    static const juce::uint8 bytes[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
    struct Data { const char* name; juce::uint32 size; const juce::uint8* bytes; juce::uint32 type; };
    const Data cases[] = {
        { "size -1", 0xffffffffu, bytes + 1, Vst::DataEvent::kMidiSysEx },
        { "size 2^31", 0x80000000u, bytes + 1, Vst::DataEvent::kMidiSysEx },
        { "size 2^31 - 1", 0x7fffffffu, bytes + 1, Vst::DataEvent::kMidiSysEx },
        { "no bytes", 4, nullptr, Vst::DataEvent::kMidiSysEx },
        { "not system exclusive", 0xffffffffu, bytes, 7 },
        { "a real one", 4, bytes + 1, Vst::DataEvent::kMidiSysEx },
    };

    Vst3Interfaces::Block block (2, 2, blockSize);
    for (const auto& c : cases)
    {
        Vst::Event e {};
        e.type = Vst::Event::kDataEvent;
        e.sampleOffset = 10;
        e.data.size = c.size;
        e.data.bytes = c.bytes;
        e.data.type = c.type;
        block.events.clear();
        block.events.addEvent (e);
        for (int i = 0; i < blockSize; ++i)
            block.input.setSample (0, i, 0.1f * (float) std::sin (0.05 * i)), block.input.setSample (1, i, block.input.getSample (0, i));

        EXPECT_EQ (block.processWith (plugin.processor()), kResultOk) << c.name;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (block.output.getSample (channel, i))) << c.name;
    }
}

//==============================================================================
// The module's factory names the maker with its web address and e-mail address.
TEST (Vst3ClientFactory, NamesTheMakersWebAddressAndEmail)
{
    // The module stays loaded by the hosted plug-in while its factory is read.
    Vst3PluginHost host (sampleRate, blockSize);
    ASSERT_TRUE (host.isLoaded());

    const auto info = Vst3Interfaces::factoryInfoOfBuiltModule();
    EXPECT_STREQ (info.vendor, "Vontra DSP");
    EXPECT_STREQ (info.url, KESTROVAN_MAKER_SITE);
    EXPECT_STREQ (info.email, KESTROVAN_MAKER_EMAIL);
    EXPECT_EQ (juce::String (info.url).startsWith ("https://"), true);
    EXPECT_TRUE (juce::String (info.email).containsChar ('@'));
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}
