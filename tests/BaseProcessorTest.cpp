#include <gtest/gtest.h>

#include "Processor.h"
#include "VontraLegacyUpdatedProcessor.h"
#include "support/AllocationCounter.h"
#include "support/WrapperTypeScope.h"

namespace
{
    /** The base processor with nothing in its chain: input straight through the work buffer. */
    struct PassThroughProcessor : VontraLegacyUpdatedProcessor
    {
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    };

    juce::AudioChannelSet channelSet (int channels)
    {
        return juce::AudioChannelSet::canonicalChannelSet (channels);
    }

    void configure (VontraLegacyUpdatedProcessor& processor, int inputs, int outputs, bool monoInput, int blockSize = 64)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channelSet (inputs));
        layout.outputBuses.add (channelSet (outputs));
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.parameters.getParameter ("mono-input")->setValueNotifyingHost (monoInput ? 1.0f : 0.0f);
        processor.prepareToPlay (48000.0, blockSize);
    }

    constexpr float left = 0.25f, right = -0.5f, stale = 0.75f;

    /** A host buffer as it arrives: inputs hold the signal, the rest holds stale data. */
    juce::AudioBuffer<float> hostBuffer (int inputs, int outputs, int numSamples)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (inputs, outputs), numSamples);
        const float values[] = { left, right };
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, channel < inputs ? values[channel] : stale);
        return buffer;
    }
}

TEST (BaseProcessorRouting, InputsReachTheOutputsByTheMonoAndChannelRules)
{
    constexpr float monoSum = 0.50118723f * (left + right);

    struct Case { int inputs; int outputs; bool monoInput; float expected0; float expected1; };
    const Case cases[] = {
        { 2, 2, true, monoSum, monoSum },
        { 2, 2, false, left, right },
        { 1, 2, true, left, left },
        { 1, 2, false, left, left },
        { 2, 1, false, left, 0.0f },
        { 2, 1, true, monoSum, 0.0f },
        { 1, 1, true, left, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputs) + " in, " + juce::String (c.outputs) + " out, mono "
                      + juce::String ((int) c.monoInput));
        PassThroughProcessor processor;
        configure (processor, c.inputs, c.outputs, c.monoInput);

        auto buffer = hostBuffer (c.inputs, c.outputs, 64);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        EXPECT_FLOAT_EQ (buffer.getSample (0, 10), c.expected0);
        if (c.outputs > 1)
        {
            EXPECT_FLOAT_EQ (buffer.getSample (1, 63), c.expected1);
        }
    }
}

TEST (BaseProcessorRouting, OneInputGivesAOneChannelWorkBufferWhateverMonoInputSays)
{
    for (bool monoInput : { true, false })
    {
        PassThroughProcessor processor;
        configure (processor, 1, 2, monoInput);
        auto buffer = hostBuffer (1, 2, 32);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.workBuffer.getNumChannels(), 1);
    }
}

TEST (BaseProcessorRouting, AnEmptyBlockChangesNothing)
{
    for (bool monoInput : { true, false })
    {
        SCOPED_TRACE (monoInput ? "mono input" : "stereo input");
        PassThroughProcessor processor;
        configure (processor, 2, 2, monoInput);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0);

        auto before = hostBuffer (2, 2, 64);
        processor.processBlock (before, midi);

        juce::AudioBuffer<float> empty (2, 0);
        processor.processBlock (empty, midi);
        EXPECT_EQ (empty.getNumChannels(), 2);
        EXPECT_EQ (empty.getNumSamples(), 0);
        EXPECT_EQ (midi.getNumEvents(), 1) << "MIDI passes through unchanged";

        // The next block comes out as if the empty one had never been.
        auto after = hostBuffer (2, 2, 64);
        processor.processBlock (after, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (after.getSample (channel, i), before.getSample (channel, i)) << channel << ":" << i;
    }
}

TEST (BaseProcessorRouting, ProcessingAllocatesNothing)
{
    PassThroughProcessor processor;
    configure (processor, 2, 2, false, 256);

    juce::MidiBuffer midi;
    std::vector<juce::AudioBuffer<float>> blocks;
    for (const auto numSamples : { 256, 17, 1, 255, 128 })
        blocks.push_back (hostBuffer (2, 2, numSamples));

    AllocationCounter::Scope allocations;
    for (auto& block : blocks)
    {
        processor.processBlock (block, midi);
        EXPECT_EQ (processor.workBuffer.getNumSamples(), block.getNumSamples());
    }

    processor.parameters.getParameter ("mono-input")->setValueNotifyingHost (1.0f);
    const auto beforeMono = allocations.allocationsSince();
    processor.processBlock (blocks.back(), midi);
    EXPECT_EQ (processor.workBuffer.getNumChannels(), 1);
    EXPECT_EQ (allocations.allocationsSince(), beforeMono);
    EXPECT_EQ (beforeMono, 0u);
}

// A layout without input (which the processor accepts) still owes the host its
// outputs: silence, not whatever the host's buffers held before.
TEST (BaseProcessorRouting, NoInputChannelGivesSilentOutputs)
{
    PassThroughProcessor base;
    Processor amp;
    for (auto* processor : { static_cast<VontraLegacyUpdatedProcessor*> (&base), static_cast<VontraLegacyUpdatedProcessor*> (&amp) })
    {
        SCOPED_TRACE (processor == &base ? "base processor" : "amplifier");
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::disabled());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor->setBusesLayout (layout));
        processor->prepareToPlay (48000.0, 64);

        auto buffer = hostBuffer (0, 2, 64);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), 0.0f) << channel << ":" << i;
    }
}

// Controllers and interfaces send system-exclusive messages (identity replies,
// editors' dumps) that the processor does not read: it passes them over
// without building anything from them on the audio thread.
TEST (BaseProcessorRouting, SystemExclusiveMessagesAllocateNothing)
{
    Processor processor;
    configure (processor, 2, 2, false, 256);

    juce::MidiBuffer midi;
    for (const auto size : { 6, 9, 100, 4000 })
    {
        std::vector<juce::uint8> bytes ((size_t) size, 0x11);
        bytes.front() = 0xf0;
        bytes.back() = 0xf7;
        midi.addEvent (bytes.data(), size, 10);
    }
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 20);
    auto buffer = hostBuffer (2, 2, 256);
    juce::MidiBuffer noMidi;
    processor.processBlock (buffer, noMidi);

    const AllocationCounter::Scope allocations;
    for (int block = 0; block < 4; ++block)
        processor.processBlock (buffer, midi);
    EXPECT_EQ (allocations.allocationsSince(), 0u);
}

TEST (BaseProcessorBuses, LayoutsUpToTwoChannelsEachAreAccepted)
{
    struct Case { int inputs; int outputs; bool accepted; };
    const Case cases[] = {
        { 0, 2, true }, { 1, 1, true }, { 1, 2, true }, { 2, 1, true }, { 2, 2, true }, { 2, 0, true },
        { 3, 2, false }, { 2, 6, false }, { 6, 6, false },
    };

    PassThroughProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputs) + " in, " + juce::String (c.outputs) + " out");
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.inputs == 0 ? juce::AudioChannelSet::disabled() : channelSet (c.inputs));
        layout.outputBuses.add (c.outputs == 0 ? juce::AudioChannelSet::disabled() : channelSet (c.outputs));
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }
}

TEST (BaseProcessor, DefaultBusesAndIdentity)
{
    PassThroughProcessor processor;
    EXPECT_EQ (processor.getName(), "Kestrovan");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi()) << "the build gives the plug-in no MIDI output";
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMETERS");
    EXPECT_EQ (processor.processSpec.sampleRate, 44100.0);
    EXPECT_EQ (processor.processSpec.maximumBlockSize, 128u);
}

TEST (BaseProcessor, PrepareReportsInputsAndCallsTheEditorCallback)
{
    PassThroughProcessor processor;
    int calls = 0;
    {
        const juce::ScopedLock lock (processor.onPrepareToPlayLock);
        processor.onPrepareToPlay = [&] { ++calls; };
    }

    configure (processor, 2, 2, true);
    EXPECT_TRUE (processor.hasMultipleInputs.load());
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (processor.processSpec.sampleRate, 48000.0);
    EXPECT_EQ (processor.processSpec.numChannels, 2u);

    configure (processor, 1, 2, true);
    EXPECT_FALSE (processor.hasMultipleInputs.load());
    EXPECT_EQ (calls, 2);
}

TEST (BaseProcessor, DeletingRightAfterConstructionReturnsPromptly)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 5; ++i)
        PassThroughProcessor processor;
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
}

TEST (BaseProcessorPrepare, TheTunerTakesThePreparedSampleRateTruncated)
{
    PassThroughProcessor processor;
    for (const auto& [rate, expected] : { std::pair { 48000.0, 48000 }, { 96000.7, 96000 }, { 22050.0, 22050 } })
    {
        processor.prepareToPlay (rate, 128);
        EXPECT_EQ (processor.tuner.getSampleRate(), expected) << rate;
    }
}
