#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/Vst3PluginHost.h"

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    /** Plays blocks of a sine through the hosted plug-in and returns the RMS of the last half, in dB. */
    float playSine (juce::AudioPluginInstance& plugin, float amplitude, int numBlocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        double sumOfSquares = 0.0;
        int counted = 0;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i, phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate)
                buffer.setSample (0, i, amplitude * (float) std::sin (phase)), buffer.setSample (1, i, buffer.getSample (0, i));

            plugin.processBlock (buffer, midi);

            if (block >= numBlocks / 2)
                for (int i = 0; i < blockSize; ++i, ++counted)
                    sumOfSquares += buffer.getSample (0, i) * buffer.getSample (0, i);
        }
        return juce::Decibels::gainToDecibels ((float) std::sqrt (sumOfSquares / juce::jmax (1, counted)));
    }

    /** The built plug-in, hosted, prepared and past its first gain ramps. */
    class Vst3Chain : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (host.isLoaded());
            plugin().prepareToPlay (sampleRate, blockSize);
            playSine (plugin(), 0.0f, 80);
        }

        juce::AudioPluginInstance& plugin() { return host.instance(); }

        juce::AudioProcessorParameter& parameter (const juce::String& shownName)
        {
            auto* found = host.parameter (shownName);
            EXPECT_NE (found, nullptr) << shownName;
            return found != nullptr ? *found : *host.instance().getParameters().getFirst();
        }

        Vst3PluginHost host { sampleRate, blockSize };
    };
}

TEST_F (Vst3Chain, TheHostedAmplifierFollowsItsParameters)
{
    auto& plugin = this->plugin();
    auto* outputGain = &parameter ("Output Gain");
    auto* stomp = &parameter ("Stomp: On");

    const auto atDefault = playSine (plugin, 0.1f, 100);
    EXPECT_GT (atDefault, -40.0f);
    EXPECT_LT (atDefault, 6.0f);

    outputGain->setValueNotifyingHost (0.0f); // -12 dB
    const auto quieter = playSine (plugin, 0.1f, 100);
    EXPECT_NEAR (quieter, atDefault - 12.0f, 0.5f);

    outputGain->setValueNotifyingHost (0.5f);
    stomp->setValueNotifyingHost (0.0f);
    const auto preampOff = playSine (plugin, 0.1f, 100);
    EXPECT_GT (std::abs (preampOff - atDefault), 0.5f) << "switching the preamp off changes the sound";

    plugin.releaseResources();
}

TEST_F (Vst3Chain, AutomatedBlocksAllocateNothing)
{
    // Neither the plug-in nor its VST3 client (whose unpatched JUCE 7.0.5 copy
    // allocated a channel map in every block) allocates, also while the host
    // automates it.
    auto& plugin = this->plugin();
    auto* transpose = &parameter ("Input Transpose");
    auto* boost = &parameter ("Kestrovan: Boost");
    auto* mix = &parameter ("Cab: Mix");

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    constexpr int numBlocks = 200;
    std::size_t allocations = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, 0.2f * (float) std::sin (0.02 * (block * blockSize + i))), buffer.setSample (1, i, buffer.getSample (0, i));

        if (block % 10 == 0)
        {
            transpose->setValue ((float) ((block / 10) % 25) / 24.0f);
            boost->setValue (boost->getValue() < 0.5f ? 1.0f : 0.0f);
            mix->setValue ((float) (block % 7) / 6.0f);
        }

        const AllocationCounter::Scope scope;
        plugin.processBlock (buffer, midi);
        allocations += scope.allocationsSince();
    }

    EXPECT_EQ (allocations, 0u);
}
