#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "PluginParameters.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

// With the window open, a host automates parameters and a MIDI controller moves
// mapped ones on the audio thread. The audio thread must neither allocate nor
// post anything for the window, and the window must still show every change
// after a few ticks of the message loop.

using namespace EditorTestSupport;

namespace
{
    /** What the window shows of a parameter: a control's value or state. */
    struct ShownValue
    {
        juce::String parameterId;
        std::function<double (Editor&)> shown;
    };

    std::vector<ShownValue> shownValues (bool standalone)
    {
        auto slider = [] (auto pick) { return [pick] (Editor& e) { return pick (e).getValue(); }; };
        auto toggle = [] (auto pick) { return [pick] (Editor& e) { return pick (e).getToggleState() ? 1.0 : 0.0; }; };

        std::vector<ShownValue> values {
            { ParameterIds::inputGain, slider ([] (Editor& e) -> juce::Slider& { return e.bottomSection.inputKnob; }) },
            { ParameterIds::gateThreshold, slider ([] (Editor& e) -> juce::Slider& { return e.bottomSection.gateKnob; }) },
            { ParameterIds::inputTranspose, slider ([] (Editor& e) -> juce::Slider& { return e.bottomSection.transposeKnob; }) },
            { ParameterIds::outputGain, slider ([] (Editor& e) -> juce::Slider& { return e.bottomSection.outputKnob; }) },
            { ParameterIds::kestrovanGain, slider ([] (Editor& e) -> juce::Slider& { return e.mainSection.kestrovanSubsection.gain.knob; }) },
            { ParameterIds::kestrovanLow, slider ([] (Editor& e) -> juce::Slider& { return e.mainSection.kestrovanSubsection.low.knob; }) },
            { ParameterIds::powerAmpPresence, slider ([] (Editor& e) -> juce::Slider& { return e.mainSection.powerampSubsection.anger.knob; }) },
            { ParameterIds::cabMix, slider ([] (Editor& e) -> juce::Slider& { return e.mainSection.cabSubsection.mix.slider; }) },
            { ParameterIds::tunerPitch, slider ([] (Editor& e) -> juce::Slider& { return e.tunerWindow.fineTuneSlider; }) },
            { ParameterIds::stompOn, toggle ([] (Editor& e) -> juce::Button& { return e.mainSection.kestrovanSubsection.powerButton.button; }) },
            { ParameterIds::stompOn, toggle ([] (Editor& e) -> juce::Button& { return e.sectionsBarSection.sectionsBar.stompControl.button; }) },
            { ParameterIds::kestrovanBoost, toggle ([] (Editor& e) -> juce::Button& { return e.mainSection.kestrovanSubsection.boostButton.button; }) },
            { ParameterIds::powerAmpOn, toggle ([] (Editor& e) -> juce::Button& { return e.mainSection.powerampSubsection.powerButton.button; }) },
            { ParameterIds::cabOn, toggle ([] (Editor& e) -> juce::Button& { return e.mainSection.cabSubsection.onButton.button; }) },
            // The LEDs follow their switches through the switches' click handlers.
            { ParameterIds::stompOn, [] (Editor& e) { return e.mainSection.kestrovanSubsection.led.lit ? 1.0 : 0.0; } },
            { ParameterIds::powerAmpOn, [] (Editor& e) { return e.mainSection.powerampSubsection.led.lit ? 1.0 : 0.0; } },
        };
        if (standalone)
            values.push_back ({ ParameterIds::studioEnv, toggle ([] (Editor& e) -> juce::Button& { return e.studioEnvButton; }) });
        return values;
    }

    /** The parameters the host automates: every one the window shows. */
    juce::StringArray automatedIds (const std::vector<ShownValue>& values)
    {
        juce::StringArray ids;
        for (const auto& value : values)
            ids.addIfNotAlreadyThere (value.parameterId);
        return ids;
    }

    float plainValue (Processor& processor, const juce::String& id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
}

TEST (EditorFollowsAudioThread, AutomationAndMappedControllersAllocateNothingAndTheWindowFollows)
{
    TemporaryHome home;
    // Controllers a guitarist maps: a pedal on the input gain, a knob on the
    // stomp gain, a footswitch on the stomp switch, another on "next preset".
    ASSERT_TRUE (home.writeMidiMap ("input-gain=\"C7\" kestrovan-gain=\"C8\" stomp-on=\"C64_127\" switch_preset_next=\"C80_127\""));

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        SCOPED_TRACE (wrapper == juce::AudioProcessor::wrapperType_VST3 ? "plug-in" : "standalone program");
        EditorFixture fixture (wrapper);
        auto& processor = *fixture.processor;
        constexpr int blockSize = 256;
        processor.prepareToPlay (48000.0, blockSize);
        auto& editor = fixture.openEditor();
        runMessages (50);

        const auto shown = shownValues (wrapper == juce::AudioProcessor::wrapperType_Standalone);
        std::vector<juce::RangedAudioParameter*> automated;
        for (const auto& id : automatedIds (shown))
            automated.push_back (processor.parameters.getParameter (id));

        // The blocks' MIDI is made before the audio thread starts: the host's buffers are its own.
        constexpr int numBlocks = 600;
        std::vector<juce::MidiBuffer> midi ((size_t) numBlocks);
        for (int block = 0; block < numBlocks; ++block)
        {
            midi[(size_t) block].addEvent (juce::MidiMessage::controllerEvent (1, 7, (block * 5) % 128), 0);
            midi[(size_t) block].addEvent (juce::MidiMessage::controllerEvent (1, 8, (block * 3) % 128), 10);
            if (block % 7 == 0)
                midi[(size_t) block].addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 20);
            if (block % 50 == 0)
                midi[(size_t) block].addEvent (juce::MidiMessage::controllerEvent (1, 80, 127), 30);
        }

        std::atomic<bool> done { false };
        std::atomic<size_t> allocations { 0 };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::Random random (23);
            size_t counted = 0;
            for (int block = 0; block < numBlocks; ++block)
            {
                buffer.clear();
                auto& parameter = *automated[(size_t) block % automated.size()];
                const auto value = parameter.getNumSteps() == 2 ? (parameter.getValue() >= 0.5f ? 0.0f : 1.0f)
                                                                : random.nextFloat();

                const AllocationCounter::Scope scope;
                parameter.beginChangeGesture();
                parameter.setValueNotifyingHost (value);
                parameter.endChangeGesture();
                processor.processBlock (buffer, midi[(size_t) block]);
                counted += scope.allocationsSince();

                // Real time, roughly: the window ticks meanwhile.
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
            allocations = counted;
            done = true;
        });

        // The message thread runs the window as usual while the audio thread plays.
        while (! done.load())
            runMessages (5);
        audio.join();

        EXPECT_EQ (allocations.load(), 0u) << "allocations on the audio thread";

        // A few ticks later the window shows every value.
        runMessages (150);
        for (const auto& value : shown)
            EXPECT_NEAR (value.shown (editor), plainValue (processor, value.parameterId), 1.0e-3) << value.parameterId;
    }
}

TEST (EditorFollowsAudioThread, AChangeFromAnotherThreadReachesTheControlOnlyOnTheMessageThread)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& knob = editor.bottomSection.inputKnob;
    auto* gain = fixture.processor->parameters.getParameter (ParameterIds::inputGain);

    std::thread audio ([gain] { gain->setValueNotifyingHost (gain->convertTo0to1 (6.0f)); });
    audio.join();
    EXPECT_NE (knob.getValue(), 6.0) << "not shown from the audio thread";

    // It shows at the window's next tick, however late a busy machine runs it.
    for (int waitedMs = 0; waitedMs < 10000 && std::abs (knob.getValue() - 6.0) > 1.0e-3; waitedMs += 10)
        runMessages (10);
    EXPECT_NEAR (knob.getValue(), 6.0, 1.0e-3);

    // A change on the message thread shows at once, as before.
    gain->setValueNotifyingHost (gain->convertTo0to1 (-3.0f));
    EXPECT_NEAR (knob.getValue(), -3.0, 1.0e-3);

    // And the knob still drives the parameter.
    knob.setValue (2.0, juce::sendNotificationSync);
    EXPECT_NEAR (gain->convertFrom0to1 (gain->getValue()), 2.0f, 1.0e-3f);
}
