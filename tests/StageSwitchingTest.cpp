#include <gtest/gtest.h>

#include "Processor.h"
#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

#include <vector>

// Switches and knobs moved while the amplifier plays, through the whole
// processor: a stage switched back on must not replay what it heard before it
// was switched off, and no switch or knob step may click.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    struct Change
    {
        int block;
        const char* id;
        float value;
    };

    void setPlain (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    std::vector<float> sine (double frequency, int numSamples, float amplitude)
    {
        std::vector<float> signal ((size_t) numSamples);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate);
        return signal;
    }

    /** Mono in, stereo out; the changes are made before their block. Returns the left output. */
    std::vector<float> render (const std::vector<Change>& initial, const std::vector<Change>& changes,
                               const std::vector<float>& input, std::size_t* allocations = nullptr)
    {
        Processor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor.setBusesLayout (layout));
        for (const auto& setting : initial)
            setPlain (processor.parameters, setting.id, setting.value);
        processor.prepareToPlay (sampleRate, blockSize);

        std::vector<float> output (input.size(), 0.0f);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int index = 0; (index + 1) * blockSize <= (int) input.size(); ++index)
        {
            for (const auto& change : changes)
                if (change.block == index)
                    setPlain (processor.parameters, change.id, change.value);

            block.clear();
            std::copy_n (input.data() + index * blockSize, blockSize, block.getWritePointer (0));
            {
                AllocationCounter::Scope scope;
                processor.processBlock (block, midi);
                if (allocations != nullptr)
                    *allocations += scope.allocationsSince();
            }
            std::copy_n (block.getReadPointer (0), blockSize, output.data() + index * blockSize);
        }
        return output;
    }

    float peakDb (const std::vector<float>& signal, size_t begin, size_t end)
    {
        auto peak = 0.0f;
        for (auto i = begin; i < end; ++i)
            peak = juce::jmax (peak, std::abs (signal[i]));
        return juce::Decibels::gainToDecibels (peak, -200.0f);
    }

    /** How loud the change clicks, in dB relative to the output's peak: the
        high-frequency part of what remains after removing a 10 ms crossfade
        from the settled signal before the change to the settled signal after it. */
    float clickDb (const std::vector<Change>& before, const std::vector<Change>& after, int changeBlock,
                   const std::vector<float>& input)
    {
        const auto settledBefore = render (before, {}, input);
        auto settings = before;
        settings.insert (settings.end(), after.begin(), after.end());
        const auto settledAfter = render (settings, {}, input);

        std::vector<Change> changes;
        for (auto change : after)
            changes.push_back ({ changeBlock, change.id, change.value });
        const auto switched = render (before, changes, input);

        const auto start = (size_t) (changeBlock * blockSize);
        const auto fadeLength = (size_t) juce::roundToInt (0.01 * sampleRate);
        std::vector<float> residual (input.size());
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto share = i < start ? 0.0f : juce::jmin (1.0f, (float) (i - start + 1) / (float) fadeLength);
            residual[i] = switched[i] - (settledBefore[i] + share * (settledAfter[i] - settledBefore[i]));
        }

        const auto windowEnd = juce::jmin (input.size(), start + (size_t) (0.1 * sampleRate));
        const auto outputPeak = juce::jmax (peakDb (settledBefore, start, windowEnd), peakDb (settledAfter, start, windowEnd));
        return peakDb (above2kHz (residual, sampleRate), start - blockSize, windowEnd) - outputPeak;
    }
}

TEST (StageSwitching, AStageSwitchedBackOnAfterSilenceReplaysNothing)
{
    // Played, switched off while playing, a second of silence, switched on again.
    struct Case { const char* name; std::vector<Change> settings; const char* id; };
    const Case cases[] = {
        { "cabinet", {}, "cab-on" },
        { "power amp", { { 0, "power-amp-resonance", 10.0f }, { 0, "power-amp-presence", 10.0f } }, "power-amp-on" },
        { "preamp", { { 0, "kestrovan-high", 10.0f }, { 0, "kestrovan-low", 10.0f } }, "stomp-on" },
    };

    const auto played = (int) (0.5 * sampleRate) / blockSize * blockSize;
    auto input = sine (220.0, played + (int) (1.5 * sampleRate), 0.3f);
    std::fill (input.begin() + played, input.end(), 0.0f);
    const auto offBlock = played / blockSize - 4;
    const auto onBlock = offBlock + (int) (1.0 * sampleRate) / blockSize;

    for (const auto& c : cases)
    {
        const auto output = render (c.settings, { { offBlock, c.id, 0.0f }, { onBlock, c.id, 1.0f } }, input);
        const auto after = (size_t) (onBlock * blockSize);
        EXPECT_LT (peakDb (output, after, output.size()), -100.0f) << c.name;
    }
}

TEST (StageSwitching, SwitchesAndKnobStepsWhilePlayingDoNotClick)
{
    struct Case { const char* name; std::vector<Change> before; std::vector<Change> after; };
    const Case cases[] = {
        { "preamp on", { { 0, "stomp-on", 0.0f } }, { { 0, "stomp-on", 1.0f } } },
        { "preamp off", {}, { { 0, "stomp-on", 0.0f } } },
        { "gate on", {}, { { 0, "gate-threshold", -60.0f } } },
        { "gate off", { { 0, "gate-threshold", -60.0f } }, { { 0, "gate-threshold", -100.0f } } },
        { "high 0 to 10", { { 0, "kestrovan-high", 0.0f } }, { { 0, "kestrovan-high", 10.0f } } },
        { "high 10 to 0", { { 0, "kestrovan-high", 10.0f } }, { { 0, "kestrovan-high", 0.0f } } },
        { "low 0 to 10", { { 0, "kestrovan-low", 0.0f } }, { { 0, "kestrovan-low", 10.0f } } },
        { "presence 0 to 10", {}, { { 0, "power-amp-presence", 10.0f } } },
        { "presence 10 to 5", { { 0, "power-amp-presence", 10.0f } }, { { 0, "power-amp-presence", 5.0f } } },
        { "resonance 0 to 10", {}, { { 0, "power-amp-resonance", 10.0f } } },
        { "cabinet on", { { 0, "cab-on", 0.0f } }, { { 0, "cab-on", 1.0f } } },
        { "cabinet off", {}, { { 0, "cab-on", 0.0f } } },
    };

    const auto input = sine (220.0, (int) (1.0 * sampleRate), 0.3f);
    const auto changeBlock = (int) (0.6 * sampleRate) / blockSize;

    for (const auto& c : cases)
        EXPECT_LT (clickDb (c.before, c.after, changeBlock, input), -40.0f) << c.name;
}

TEST (StageSwitching, SwitchingAndFadingAllocateNothing)
{
    const auto input = sine (220.0, (int) (1.0 * sampleRate), 0.3f);
    std::vector<Change> changes;
    int block = 20;
    for (const auto* id : { "stomp-on", "cab-on", "power-amp-on" })
    {
        changes.push_back ({ block, id, 0.0f });
        changes.push_back ({ block + 1, id, 1.0f });
        changes.push_back ({ block + 8, id, 0.0f });
        changes.push_back ({ block + 16, id, 1.0f });
        block += 20;
    }
    for (const auto& step : { Change { block, "gate-threshold", -60.0f }, Change { block + 1, "kestrovan-high", 0.0f },
                              Change { block + 2, "kestrovan-high", 10.0f }, Change { block + 3, "power-amp-presence", 8.0f },
                              Change { block + 10, "gate-threshold", -100.0f }, Change { block + 20, "gate-threshold", -50.0f } })
        changes.push_back (step);

    std::size_t allocations = 0;
    render ({}, changes, input, &allocations);
    EXPECT_EQ (allocations, 0u);
}
