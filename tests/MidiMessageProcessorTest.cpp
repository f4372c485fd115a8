#include <gtest/gtest.h>

#include "VontraLegacyUpdatedProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"

#include <thread>

namespace
{
    struct PassThroughProcessor : VontraLegacyUpdatedProcessor
    {
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    };

    juce::MidiMessage cc (int controller, int value) { return juce::MidiMessage::controllerEvent (1, controller, value); }
    juce::MidiMessage program (int number) { return juce::MidiMessage::programChange (1, number); }

    /** A processor reading the MIDI map of its own temporary home, with the
        preset commands it issues recorded. */
    class MidiMessageProcessing : public ::testing::Test
    {
    protected:
        /** Writes the map file (the root's attributes) before the processor starts. */
        void startWithMapFile (const juce::String& attributes)
        {
            ASSERT_TRUE (home.writeMidiMap (attributes));
            start();
        }

        void start()
        {
            processor = std::make_unique<PassThroughProcessor>();
            map = MidiMapManager::getSharedInstance();
            ASSERT_FALSE (map->hasFileError());

            auto& commands = midi().presetCommands;
            commands.switchPreset = [this] (bool next) { presetCommands.add (next ? "next" : "previous"); };
            commands.selectPresetByName = [this] (const juce::String& name) { presetCommands.add ("select " + name); };
            presetCommands.ensureStorageAllocated (16);
        }

        void TearDown() override
        {
            map.reset();
            processor.reset();
        }

        MidiMessageProcessor& midi() { return processor->midiMessageProcessor; }
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->parameters.getParameter (id); }
        float plain (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }
        void set (const juce::String& id, float plainValue)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
        }

        /** Every parameter's normalised value, to show that nothing moved. */
        std::vector<float> allValues()
        {
            std::vector<float> values;
            for (auto* p : processor->getParameters())
                values.push_back (p->getValue());
            return values;
        }

        juce::StringArray learnedKeys()
        {
            juce::StringArray keys;
            midi().onMidiLearn = [&keys] (const juce::String& key) { keys.add (key); };
            handlePostedMessages();
            midi().deliverLearnedKey(); // what the window's timer does
            midi().onMidiLearn = [] (const juce::String&) {};
            return keys;
        }

        /** Runs the message loop until everything posted so far has been handled. */
        static void handlePostedMessages()
        {
            auto done = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([done] { *done = true; });
            for (int i = 0; i < 1000 && ! done->load(); ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            ASSERT_TRUE (done->load());
        }

        TemporaryHome home;
        std::unique_ptr<PassThroughProcessor> processor;
        std::shared_ptr<MidiMapManager> map;
        juce::StringArray presetCommands;
    };
}

TEST_F (MidiMessageProcessing, ControllerValuesSpanTheParameterRange)
{
    startWithMapFile ("input-gain=\"C7\"");

    // value / 127 of the range, on the parameter's 0.1 dB steps.
    struct Case { int value; float decibels; };
    const Case cases[] = { { 0, -12.0f }, { 64, -12.0f + 24.0f * 64.0f / 127.0f }, { 127, 12.0f },
                           { 1, -12.0f + 24.0f / 127.0f }, { 126, 12.0f - 24.0f / 127.0f } };

    for (const auto& c : cases)
    {
        midi().process (cc (7, c.value));
        EXPECT_NEAR (plain ("input-gain"), c.decibels, 0.051f) << c.value;
    }
}

TEST_F (MidiMessageProcessing, ThePlainControllerKeyIsLookedUpBeforeTheValuedOne)
{
    startWithMapFile ("cab-on=\"C21\" power-amp-on=\"C21_5\" stomp-on=\"C20_0\"");

    // C20 alone is unmapped: only value 0 reaches the stomp switch.
    midi().process (cc (20, 1));
    EXPECT_EQ (plain ("stomp-on"), 1.0f);
    midi().process (cc (20, 0));
    EXPECT_EQ (plain ("stomp-on"), 0.0f);

    // C21 is mapped as a whole, so its valued key is never consulted.
    midi().process (cc (21, 5));
    EXPECT_EQ (plain ("cab-on"), 0.0f);
    EXPECT_EQ (plain ("power-amp-on"), 1.0f);
}

TEST_F (MidiMessageProcessing, BooleanTargetsToggleAroundTheMidpoint)
{
    startWithMapFile ("stomp-on=\"C64_127\" cab-on=\"P3\" kestrovan-boost=\"C30\"");

    // A pedal sending 127 on press and 0 on release toggles once per press.
    const std::pair<juce::MidiMessage, float> steps[] = {
        { cc (64, 127), 0.0f }, { cc (64, 0), 0.0f }, { cc (64, 127), 1.0f }, { cc (64, 0), 1.0f },
    };
    for (const auto& [message, expected] : steps)
    {
        midi().process (message);
        EXPECT_EQ (plain ("stomp-on"), expected) << message.getDescription();
    }

    // Program changes and plain controllers toggle too, whatever the value.
    midi().process (program (3));
    EXPECT_EQ (plain ("cab-on"), 0.0f);
    midi().process (program (3));
    EXPECT_EQ (plain ("cab-on"), 1.0f);
    midi().process (cc (30, 0));
    EXPECT_EQ (plain ("kestrovan-boost"), 1.0f);
    midi().process (cc (30, 127));
    EXPECT_EQ (plain ("kestrovan-boost"), 0.0f);
}

TEST_F (MidiMessageProcessing, ProgramChangesNeverMoveContinuousParameters)
{
    startWithMapFile ("cab-mix=\"P3\"");
    const auto before = allValues();
    midi().process (program (3));
    EXPECT_EQ (allValues(), before);
}

TEST_F (MidiMessageProcessing, AllSoundOffAllNotesOffAndOtherMessagesDoNothing)
{
    startWithMapFile ("input-gain=\"C123\" stomp-on=\"C120_0\" cab-on=\"C123_0\" cab-mix=\"\" power-amp-on=\"\" "
                      "set_preset_x=\"\" switch_preset_next=\"\"");
    const auto before = allValues();

    const juce::MidiMessage ignored[] = {
        cc (123, 0), cc (120, 0), cc (123, 64),
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 60),
        juce::MidiMessage::pitchWheel (1, 0), juce::MidiMessage::channelPressureChange (1, 0),
        juce::MidiMessage::midiStart(),
    };
    for (const auto& message : ignored)
        midi().process (message);
    EXPECT_EQ (allValues(), before);
    EXPECT_TRUE (presetCommands.isEmpty());

    // Nor are they learned.
    midi().beginLearning (true);
    midi().process (cc (123, 0));
    midi().process (cc (120, 0));
    EXPECT_TRUE (midi().isLearningToggle());
    EXPECT_TRUE (learnedKeys().isEmpty());
}

TEST_F (MidiMessageProcessing, PresetCommandsReachThePresetManager)
{
    startWithMapFile ("set_preset_My-_-Tone=\"P1\" switch_preset_next=\"C20_127\" switch_preset_previous=\"P2\" "
                      "set_preset_Lead=\"C21\"");

    midi().process (program (1));
    midi().process (cc (20, 127));
    midi().process (cc (20, 0));
    midi().process (program (2));
    midi().process (cc (21, 0));

    EXPECT_EQ (presetCommands, (juce::StringArray { "select My Tone", "next", "previous", "select Lead" }));
}

TEST_F (MidiMessageProcessing, FixedValuesAreClampedToTheParameterRange)
{
    startWithMapFile ("power-amp-resonance_value_7=\"P1\" power-amp-resonance_value_20=\"P2\" "
                      "power-amp-resonance_value_-5=\"P3\" cab-on_value_0=\"P4\" input-transpose_value_3=\"C40_1\" "
                      "no-such-parameter_value_3=\"P5\"");

    struct Case { juce::MidiMessage message; juce::String id; float expected; };
    const Case cases[] = {
        { program (1), "power-amp-resonance", 7.0f },
        { program (2), "power-amp-resonance", 10.0f },
        { program (3), "power-amp-resonance", 0.0f },
        { program (4), "cab-on", 0.0f },
        { program (4), "cab-on", 0.0f },
        { cc (40, 1), "input-transpose", 3.0f },
    };
    for (const auto& c : cases)
    {
        midi().process (c.message);
        EXPECT_NEAR (plain (c.id), c.expected, 1.0e-4f) << c.message.getDescription();
    }

    const auto before = allValues();
    midi().process (program (5));
    EXPECT_EQ (allValues(), before);
}

TEST_F (MidiMessageProcessing, MappedMessagesArriveThroughProcessBlock)
{
    startWithMapFile ("input-gain=\"C7\" cab-on=\"P3\"");
    processor->prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer events;
    events.addEvent (cc (7, 127), 0);
    events.addEvent (program (3), 10);
    events.addEvent (cc (7, 0), 20);
    processor->processBlock (buffer, events);

    EXPECT_EQ (plain ("input-gain"), -12.0f);
    EXPECT_EQ (plain ("cab-on"), 0.0f);
}

TEST_F (MidiMessageProcessing, ApplyingMappedMessagesAllocatesNothing)
{
    startWithMapFile ("input-gain=\"C7\" cab-on=\"P3\" stomp-on=\"C64_127\" power-amp-resonance_value_7=\"P1\" "
                      "set_preset_My-_-Tone=\"P2\" switch_preset_next=\"P4\"");

    const juce::MidiMessage messages[] = { cc (7, 3), program (3), cc (64, 127), cc (64, 0), program (1),
                                           program (2), program (4), cc (9, 9), program (9), cc (123, 0) };
    int commands = 0;
    midi().presetCommands.switchPreset = [&commands] (bool) { ++commands; };
    midi().presetCommands.selectPresetByName = [&commands] (const juce::String&) { ++commands; };

    const AllocationCounter::Scope allocations;
    for (int round = 0; round < 4; ++round)
        for (const auto& message : messages)
            midi().process (message);
    EXPECT_EQ (allocations.allocationsSince(), 0u);
    EXPECT_EQ (commands, 8);
    EXPECT_EQ (plain ("power-amp-resonance"), 7.0f);

    // Handing a learned key to the message thread allocates nothing either.
    midi().beginLearning (true);
    const AllocationCounter::Scope learning;
    midi().process (cc (64, 127));
    EXPECT_EQ (learning.allocationsSince(), 0u);
    EXPECT_EQ (learnedKeys(), juce::StringArray { "C64_127" });
}

TEST_F (MidiMessageProcessing, ToggleLearningTakesOnlyTheFirstMessage)
{
    start();
    midi().beginLearning (true);
    EXPECT_TRUE (midi().isLearningToggle());

    const auto before = allValues();
    std::thread audio ([this]
    {
        midi().process (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        midi().process (cc (64, 127));
        midi().process (cc (65, 0));
        midi().process (program (5));
    });
    audio.join();

    EXPECT_FALSE (midi().isLearningToggle());
    EXPECT_FALSE (midi().isLearningContinuous());
    EXPECT_EQ (learnedKeys(), juce::StringArray { "C64_127" });
    EXPECT_EQ (allValues(), before);

    midi().beginLearning (true);
    midi().process (program (5));
    EXPECT_EQ (learnedKeys(), juce::StringArray { "P5" });
}

TEST_F (MidiMessageProcessing, ContinuousLearningTakesAControllerAloneAndAppliesProgramChanges)
{
    startWithMapFile ("cab-on=\"P3\"");
    midi().beginLearning (false);
    EXPECT_TRUE (midi().isLearningContinuous());

    midi().process (program (3));
    EXPECT_EQ (plain ("cab-on"), 0.0f);
    EXPECT_TRUE (midi().isLearningContinuous());

    midi().process (cc (7, 99));
    midi().process (cc (8, 99));
    EXPECT_EQ (learnedKeys(), juce::StringArray { "C7" });
}

TEST_F (MidiMessageProcessing, LearnedKeysReachTheHandlerOnTheMessageThread)
{
    start();
    bool onMessageThread = false;
    juce::String received;
    midi().onMidiLearn = [&] (const juce::String& key)
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        received = key;
    };

    midi().beginLearning (false);
    std::thread audio ([this] { midi().process (cc (11, 40)); });
    audio.join();
    EXPECT_TRUE (received.isEmpty());

    // The audio thread posted nothing: the key waits for the window's timer.
    handlePostedMessages();
    EXPECT_TRUE (received.isEmpty());
    midi().deliverLearnedKey();
    EXPECT_EQ (received, "C11");
    EXPECT_TRUE (onMessageThread);

    // Taken once.
    received = {};
    midi().deliverLearnedKey();
    EXPECT_TRUE (received.isEmpty());
}

TEST_F (MidiMessageProcessing, ALearnStoppedBeforeItsKeyArrivesRecordsNothing)
{
    start();

    // Cancelled while the key waits for the message thread.
    midi().beginLearning (true);
    midi().process (cc (64, 127));
    midi().stopLearning();
    EXPECT_TRUE (learnedKeys().isEmpty());

    // Cancelled and armed again: the old key is still dropped, the new learn
    // takes the next message.
    midi().beginLearning (true);
    midi().process (cc (64, 127));
    midi().stopLearning();
    midi().beginLearning (false);
    EXPECT_TRUE (learnedKeys().isEmpty());
    EXPECT_TRUE (midi().isLearningContinuous());
    midi().process (cc (7, 1));
    EXPECT_EQ (learnedKeys(), juce::StringArray { "C7" });
}

TEST_F (MidiMessageProcessing, TheMapChangesUnderneathARunningAudioThread)
{
    start();
    std::atomic<bool> running { true };
    std::atomic<size_t> audioAllocations { 0 };

    std::thread audio ([&]
    {
        const AllocationCounter::Scope allocations;
        int value = 0;
        while (running.load())
        {
            midi().process (cc (7, value));
            midi().process (program (3));
            value = (value + 1) % 128;
        }
        audioAllocations = allocations.allocationsSince();
    });

    for (int i = 0; i < 30; ++i)
    {
        map->recordLearnedMapping ("C7", i % 2 == 0 ? "input-gain" : "output-gain");
        map->recordLearnedMapping ("P3", i % 3 == 0 ? "cab-on" : "stomp-on");
        map->clearTarget ("stomp-on");
    }
    running = false;
    audio.join();

    EXPECT_EQ (audioAllocations.load(), 0u);
}
