/*
 * Tests the audio engines that a standalone build adds to the processor: metronome, recorder, room
 * (the studio environment) and tuner. Most tests drive a PassThroughProcessor through EngineRig,
 * which sets the wrapper type for the rig's lifetime, hands over a flat test click and a room that
 * only scales, turns the mono-input parameter off and prepares at 44.1 kHz in 512-sample blocks.
 * Input comes from inputBlock, which recomputes the same sine for a given block index, so a test
 * can rebuild the expected output of any block and compare it sample by sample. The room on top of
 * its response gain adds plusFiveDb, and a VST3 wrapper is expected to leave the audio untouched.
 * The last tests load the embedded click and room in place of the test sounds.
 */
#include <gtest/gtest.h>

#include "EngineResources.h"
#include "VontraLegacyUpdatedProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"
#include "support/TestWav.h"
#include "support/WrapperTypeScope.h"

#include <cmath>

namespace
{
    // rate and blockSize are what EngineRig prepares with and what inputBlock fills.
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    // Linear gain of +5 dB, 10 to the power 5/20, which the room stage puts on top of its
    // response.
    constexpr float plusFiveDb = 1.7782794f;
    // A constant click level far above the 0.1 tolerance of the click test, so any click sample
    // shows up against the expected room output.
    constexpr float clickLevel = 0.25f;

    // Returning no editor lets the tests create and run the processor with no window.
    struct PassThroughProcessor : VontraLegacyUpdatedProcessor
    {
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    };

    // A flat click at clickLevel, loaded in place of the embedded click so its effect on the
    // output is easy to predict.
    juce::MemoryBlock flatClickWav()
    {
        return TestWav::makeFlatBytes (clickLevel, 1, 200, rate);
    }

    /** A room that only scales the sound (1 passes it unchanged, so that only its +5 dB shows). */
    juce::MemoryBlock scalingRoomWav (float roomGain)
    {
        // The same gain goes to both arguments, so left and right are scaled alike.
        return TestWav::makeScalingResponseBytes (roomGain, roomGain, 16, rate);
    }

    // Both channels carry 0.2 * sin(0.03 * n), where n = index * blockSize + i is the absolute
    // sample number. Blocks therefore join without a jump, and calling it again with the same
    // index gives identical samples. For example, index 1, i 0 gives n = 512 and sin(15.36).
    juce::AudioBuffer<float> inputBlock (int index)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            const auto value = 0.2f * std::sin (0.03f * (float) (index * blockSize + i));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
        return buffer;
    }

    /** A processor acting as the given wrapper, with test click and room, prepared. */
    struct EngineRig
    {
        // The sounds are handed over and mono input is switched off before prepareToPlay, which
        // comes last.
        explicit EngineRig (juce::AudioProcessor::WrapperType type, float roomGain = 1.0f)
            : wrapper (type), click (flatClickWav()), room (scalingRoomWav (roomGain)),
              processor (std::make_unique<PassThroughProcessor>())
        {
            // click and room are members, so the pointers passed here stay valid for as long as
            // the rig exists.
            processor->metronome.loadClickSample (click.getData(), click.getSize());
            processor->studioEnvironment.setResponseData (room.getData(), room.getSize());
            processor->parameters.getParameter ("mono-input")->setValueNotifyingHost (0.0f);
            processor->prepareToPlay (rate, blockSize);
        }

        void setStudioEnvironment (bool on)
        {
            // Under a plug-in wrapper there is no studioEnv parameter (see
            // ThePluginNeverTouchesThem), so getParameter gives nullptr and nothing is set.
            if (auto* parameter = processor->parameters.getParameter ("studioEnv"))
                parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
        }

        // Each call processes a fresh inputBlock(index) in place, with the rig's MIDI buffer,
        // which stays empty, and returns it.
        juce::AudioBuffer<float> process (int index)
        {
            auto buffer = inputBlock (index);
            processor->processBlock (buffer, midi);
            return buffer;
        }

        // Declared first, so the wrapper type is in force when the processor is built below and is
        // only reset after the processor is destroyed.
        WrapperTypeScope wrapper;
        juce::MemoryBlock click, room;
        std::unique_ptr<PassThroughProcessor> processor;
        juce::MidiBuffer midi;
    };
}

// With the room on at gain 1 and the metronome running, the output should differ from the recorded
// take, while the take holds only the dry pass-through signal.
TEST (StandaloneEngines, RecordingHoldsTheOutputWithoutRoomOrClick)
{
    TemporaryHome home;
    EngineRig rig (juce::AudioProcessor::wrapperType_Standalone);
    auto& processor = *rig.processor;
    rig.setStudioEnvironment (true);
    // At 240 BPM a beat falls every 11025 samples, and the 40 blocks here span 20480 samples, so
    // at least one click must sound.
    processor.metronome.setTempo (240);
    processor.metronome.start();

    const auto file = home.getHome().getChildFile ("take.wav");
    processor.recorder.startRecording (file);
    ASSERT_TRUE (processor.recorder.isRecording());

    bool heardAClick = false;
    // A sample counts as a click when it strays more than 0.1 from plusFiveDb times the input,
    // which is what the room alone would give.
    for (int index = 0; index < 40; ++index)
    {
        const auto input = inputBlock (index);
        const auto output = rig.process (index);
        for (int i = 0; i < blockSize; ++i)
            heardAClick |= std::abs (output.getSample (0, i) - plusFiveDb * input.getSample (0, i)) > 0.1f;
    }
    processor.recorder.stop();
    EXPECT_TRUE (heardAClick);

    const auto take = TestWav::read (file);
    ASSERT_TRUE (take.readOk);
    EXPECT_EQ (take.sampleRate, rate);
    // 40 * 512 = 20480 samples: recording starts before the first block and stops after the last,
    // with none lost or added.
    ASSERT_EQ (take.audio.getNumSamples(), 40 * blockSize);
    for (int index = 0; index < 40; ++index)
    {
        const auto input = inputBlock (index);
        // Every seventh sample is checked. The tolerance of 1/32768 allows one 16-bit sample step.
        for (int i = 0; i < blockSize; i += 7)
            ASSERT_NEAR (take.audio.getSample (0, index * blockSize + i), input.getSample (0, i), 1.0f / 32768.0f);
    }
}

// The same block 3 is processed off, on and off again on the right channel. The last pass shows
// that switching the room off brings the gain back to exactly 1.
TEST (StandaloneEngines, TheRoomRaisesTheOutputOnlyWhileSwitchedOn)
{
    EngineRig rig (juce::AudioProcessor::wrapperType_Standalone);
    for (const auto on : { false, true, false })
    {
        SCOPED_TRACE (on ? "room on" : "room off");
        rig.setStudioEnvironment (on);
        const auto input = inputBlock (3);
        const auto output = rig.process (3);
        const auto gain = on ? plusFiveDb : 1.0f;
        for (int i = 0; i < blockSize; i += 5)
            ASSERT_NEAR (output.getSample (1, i), gain * input.getSample (1, i), 1.0e-4f) << "sample " << i;
    }
}

TEST (StandaloneEngines, PreparingHandsTheRateToTheEnginesAndTakesTheTempo)
{
    // Records metronomeTempo each time the processor reports a tempo change, so the test can count
    // the notifications.
    struct TempoWatcher : PassThroughProcessor
    {
        void metronomeTempoChanged() override { seen.push_back (metronomeTempo); }
        std::vector<int> seen;
    };

    WrapperTypeScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    TempoWatcher processor;
    // The tempo is set before preparation, and preparing must report it exactly once and give the
    // recorder the new rate.
    processor.metronome.setTempo (90);
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.recorder.getSampleRate(), 48000.0);
    EXPECT_EQ (processor.seen, (std::vector<int> { 90 }));

    // A tempo change after preparation is picked up by the next processBlock, again as a single
    // notification.
    processor.metronome.setTempo (100);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.seen, (std::vector<int> { 90, 100 }));
}

// Under VST3 none of the standalone engines is active: no room switch, no recorder rate, no
// recording and no click.
TEST (StandaloneEngines, ThePluginNeverTouchesThem)
{
    TemporaryHome home;
    EngineRig rig (juce::AudioProcessor::wrapperType_VST3);
    auto& processor = *rig.processor;
    EXPECT_EQ (processor.parameters.getParameter ("studioEnv"), nullptr); // the plug-in has no room switch
    processor.metronome.start();

    // The recorder was never given a rate, so startRecording is expected to refuse.
    EXPECT_EQ (processor.recorder.getSampleRate(), 0.0);
    processor.recorder.startRecording (home.getHome().getChildFile ("take.wav"));
    EXPECT_FALSE (processor.recorder.isRecording());

    // 100 blocks of 512 samples, over a second of audio, with the metronome started.
    // ASSERT_FLOAT_EQ allows only a few ULPs, so any click or gain would fail.
    for (int index = 0; index < 100; ++index)
    {
        const auto input = inputBlock (index);
        const auto output = rig.process (index);
        for (int i = 0; i < blockSize; i += 3)
            ASSERT_FLOAT_EQ (output.getSample (0, i), input.getSample (0, i)) << "block " << index;
    }
}

// Runs one block with the room alone, then switches every engine on and counts heap allocations
// across processBlock only.
TEST (StandaloneEngines, ProcessingWithEveryEngineOnAllocatesNothing)
{
    TemporaryHome home;
    constexpr float roomGain = 0.5f;
    EngineRig rig (juce::AudioProcessor::wrapperType_Standalone, roomGain);
    auto& processor = *rig.processor;
    rig.setStudioEnvironment (true);

    // The room sounds from the first block on.
    const auto first = rig.process (0);
    // With roomGain 0.5 the expected sample is 0.5 * 1.778 * input, about 0.889 times the input,
    // already in block 0.
    ASSERT_NEAR (first.getSample (0, 100), roomGain * plusFiveDb * inputBlock (0).getSample (0, 100), 1.0e-4f);

    // The tuner is opened and the metronome and recorder are started before counting, so their
    // first-use work happens outside the scope.
    processor.tuner.open = true;
    processor.metronome.setTempo (240);
    processor.metronome.start();
    processor.recorder.startRecording (home.getHome().getChildFile ("take.wav"));

    // The blocks, including the empty 2 x 0 one, are built before the counting scope so that their
    // own memory is not counted.
    std::vector<juce::AudioBuffer<float>> blocks;
    for (int index = 0; index < 50; ++index)
        blocks.push_back (inputBlock (index));
    blocks.emplace_back (2, 0); // hosts may send empty blocks

    AllocationCounter::Scope allocations;
    for (auto& block : blocks)
    {
        processor.processBlock (block, rig.midi);
        // bufferReady is cleared after each block, as a reader of the tuner would do, so every
        // block goes through the tuner's filling path.
        processor.tuner.bufferReady = false;
    }
    EXPECT_EQ (allocations.allocationsSince(), 0u);
    // The recorder is stopped only after the count has been checked.
    processor.recorder.stop();
}

// Runs under both wrappers, so the tuner works in the plug-in as well.
TEST (TunerInProcessor, TheTunerSeesTheInputAndItsMuteSilencesTheOutput)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE ((int) type);
        EngineRig rig (type);
        auto& tuner = rig.processor->tuner;
        // The tuner got its rate from prepareToPlay in the rig.
        EXPECT_EQ (tuner.getSampleRate(), 44100);

        tuner.open = true;
        tuner.mute = true;
        // While muted, the output magnitude must be exactly zero. The silence flag still stays
        // false, since the input is a sine.
        const auto muted = rig.process (0);
        EXPECT_FALSE (tuner.silence.load());
        EXPECT_EQ (muted.getMagnitude (0, blockSize), 0.0f);

        tuner.mute = false;
        // Blocks 1 to 9 are processed unmuted. The analysis is checked against block 0, which was
        // processed muted, so mute silences only the output and not what the tuner sees.
        for (int index = 1; index < 10; ++index)
            rig.process (index);
        ASSERT_TRUE (tuner.bufferReady.load());
        // Left and right carry the same input, so the tuner sees twice the left input.
        EXPECT_FLOAT_EQ (tuner.analysisBuffer.getSample (0, 5), 2.0f * inputBlock (0).getSample (0, 10));
    }
}

// Each embedded resource must be found by name and open as a 2-channel, 44.1 kHz WAV with at least
// one sample.
TEST (EmbeddedEngineSounds, TheClickAndTheRoomAreReadableStereoWavs)
{
    for (const auto* name : { "metronome_click_wav", "STUDIO_ENV_wav" })
    {
        SCOPED_TRACE (name);
        int size = 0;
        const auto* data = EngineResources::find (name, size);
        ASSERT_NE (data, nullptr);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_GT (reader->lengthInSamples, 0);
    }
}

// A metronome given no click sample uses the embedded one and must click within 10 blocks of 256
// samples at 48 kHz, 2560 samples in all.
TEST (EmbeddedEngineSounds, TheMetronomeClicksWithTheEmbeddedSound)
{
    MetronomeEngine metronome;
    metronome.prepare (48000.0, 256);
    metronome.start();
    juce::AudioBuffer<float> buffer (2, 256);
    float loudest = 0.0f;
    for (int i = 0; i < 10; ++i)
    {
        buffer.clear();
        metronome.process (buffer);
        loudest = juce::jmax (loudest, buffer.getMagnitude (0, 256));
    }
    EXPECT_GT (loudest, 0.05f);
}

// Uses the embedded room through a bare processor, with no rig and no test room.
TEST (EmbeddedEngineSounds, TheEmbeddedRoomGivesAFiniteReverberantOutput)
{
    WrapperTypeScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    PassThroughProcessor processor;
    processor.parameters.getParameter ("studioEnv")->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (48000.0, blockSize);
    juce::MidiBuffer midi;

    // An impulse, then silence: the silence rings on, from the first blocks after preparation.
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    processor.processBlock (buffer, midi);

    // Every tail sample must be finite. Block 10 of the silence starts 11 * 512 = 5632 samples
    // after the impulse and must still ring.
    float tailLevel = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
        if (block == 10)
            tailLevel = buffer.getMagnitude (0, blockSize);
    }
    EXPECT_GT (tailLevel, 0.0f);
}
