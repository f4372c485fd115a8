#include <gtest/gtest.h>

#include "Processor.h"
#include "support/AudioChecks.h"

#include <iostream>
#include <vector>

// How loud a switch or a knob step clicks while the amplifier plays, at the
// host's block sizes, through the whole processor. A 220 Hz sine at -24 dBFS
// with the gain at 2 plays; one parameter steps at about 1 s. The ideal change
// is a 10 ms raised-cosine crossfade from the output with the old value held
// to the output with the new one held; the click is the peak of what is left
// of the real change above 2 kHz within 60 ms, relative to the output's peak.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr float toneLevel = 0.0630957f; // -24 dBFS
    constexpr double toneHz = 220.0;
    constexpr float quietLevel = 0.02f; // -34 dBFS
    constexpr float goalDb = -40.0f;

    struct Setting
    {
        const char* id;
        float value;
    };

    struct Row
    {
        const char* name;
        std::vector<Setting> before;
        Setting change;
        std::vector<int> blockSizes;
        float level = toneLevel;
    };

    void setPlain (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        auto* parameter = tree.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The first block boundary at or after 1 s. */
    int changeSampleFor (int blockSize)
    {
        return (int) std::ceil (sampleRate / blockSize) * blockSize;
    }

    std::vector<float> tone (int numSamples, float level)
    {
        std::vector<float> signal ((size_t) numSamples);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = level * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * (double) i / sampleRate);
        return signal;
    }

    /** Mono in, stereo out, gain 2 and the settings held; with `change`, it is
        made before the block that starts at changeSample. The left output. */
    std::vector<float> render (const std::vector<Setting>& settings, const Setting* change, int changeSample, int blockSize,
                               const std::vector<float>& input)
    {
        Processor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor.setBusesLayout (layout));
        setPlain (processor.parameters, "kestrovan-gain", 2.0f);
        for (const auto& setting : settings)
            setPlain (processor.parameters, setting.id, setting.value);
        processor.prepareToPlay (sampleRate, blockSize);

        std::vector<float> output (input.size(), 0.0f);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < (int) input.size(); start += blockSize)
        {
            if (change != nullptr && start == changeSample)
                setPlain (processor.parameters, change->id, change->value);

            const auto count = juce::jmin (blockSize, (int) input.size() - start);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, count);
            view.clear();
            std::copy_n (input.data() + start, count, view.getWritePointer (0));
            processor.processBlock (view, midi);
            std::copy_n (view.getReadPointer (0), count, output.data() + start);
        }
        return output;
    }

    float peakOf (const std::vector<float>& signal, size_t begin, size_t end)
    {
        auto peak = 0.0f;
        for (auto i = begin; i < end; ++i)
            peak = juce::jmax (peak, std::abs (signal[i]));
        return peak;
    }

    /** The click of a row at one block size, in dB relative to the output's peak. */
    float clickDb (const Row& row, int blockSize)
    {
        const auto changeSample = changeSampleFor (blockSize);
        const auto input = tone (changeSample + (int) (0.15 * sampleRate), row.level);

        auto after = row.before;
        after.push_back (row.change);
        const auto held = render (row.before, nullptr, changeSample, blockSize, input);
        const auto heldAfter = render (after, nullptr, changeSample, blockSize, input);
        const auto changed = render (row.before, &row.change, changeSample, blockSize, input);

        const auto fadeLength = juce::roundToInt (0.01 * sampleRate);
        std::vector<float> residual (input.size());
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto position = (int) i - changeSample;
            const auto share = position < 0 ? 0.0
                               : position >= fadeLength
                                   ? 1.0
                                   : 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * position / fadeLength);
            residual[i] = changed[i] - (float) ((1.0 - share) * held[i] + share * heldAfter[i]);
        }

        const auto start = (size_t) changeSample;
        const auto end = start + (size_t) (0.06 * sampleRate);
        const auto outputPeak = juce::jmax (peakOf (held, start - (size_t) (0.1 * sampleRate), start),
                                            peakOf (heldAfter, start, input.size()));
        return juce::Decibels::gainToDecibels (peakOf (above2kHz (residual, sampleRate), start, end) / outputPeak, -200.0f);
    }

    /** Measures every row at its block sizes, shows the table and holds each case to the goal. */
    void expectNoClicks (const std::vector<Row>& rows)
    {
        std::vector<std::pair<std::string, float>> clicks;
        for (const auto& row : rows)
            for (const auto blockSize : row.blockSizes)
            {
                const auto click = clickDb (row, blockSize);
                const auto label = std::string (row.name) + ", blocks of " + std::to_string (blockSize);
                std::cout << "click: " << label << ": " << juce::String (click, 1) << " dB" << std::endl;
                clicks.emplace_back (label, click);
            }

        for (const auto& [label, click] : clicks)
            EXPECT_LT (click, goalDb) << label;
    }
}

TEST (SwitchClicks, SwitchesGainsAndKnobsStepWithoutAClickAtEveryBlockSize)
{
    const std::vector<int> usual { 32, 128, 512 };
    const std::vector<int> everySize { 1, 32, 128, 512, 8192 };
    const std::vector<Row> rows {
        { "input gain 0 -> +12 dB", {}, { "input-gain", 12.0f }, everySize },
        { "output gain 0 -> -12 dB", {}, { "output-gain", -12.0f }, everySize },
        { "stomp off", {}, { "stomp-on", 0.0f }, everySize },
        { "stomp on", { { "stomp-on", 0.0f } }, { "stomp-on", 1.0f }, usual },
        { "high 0 -> 10", { { "kestrovan-high", 0.0f } }, { "kestrovan-high", 10.0f }, usual },
        { "presence 0 -> 10", {}, { "power-amp-presence", 10.0f }, usual },
        { "cabinet off", {}, { "cab-on", 0.0f }, usual },
        { "cabinet on", { { "cab-on", 0.0f } }, { "cab-on", 1.0f }, usual },
        { "gate on", {}, { "gate-threshold", -60.0f }, usual },
        { "gate off", { { "gate-threshold", -60.0f } }, { "gate-threshold", -100.0f }, usual },
        // Below the smoother's threshold (about -28 dBFS) the smoother changes the signal itself.
        { "gate on, tone at -34 dBFS", {}, { "gate-threshold", -60.0f }, usual, quietLevel },
        { "gate off, tone at -34 dBFS", { { "gate-threshold", -60.0f } }, { "gate-threshold", -100.0f }, usual, quietLevel },
    };

    expectNoClicks (rows);
}

TEST (SwitchClicks, ModelSwitchesWhilePlayingDoNotClick)
{
    const std::vector<int> usual { 1, 32, 128, 512, 8192 };
    const std::vector<Row> rows {
        { "boost switch 0 -> 1", {}, { "kestrovan-boost", 1.0f }, usual },
        { "power-amp switch 1 -> 0", {}, { "power-amp-on", 0.0f }, usual },
    };

    expectNoClicks (rows);
}
