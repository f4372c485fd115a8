#include <gtest/gtest.h>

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

    /** The convolutions build their responses on loader threads after preparation. */
    void settle (juce::AudioPluginInstance& plugin)
    {
        for (int i = 0; i < 40; ++i)
        {
            playSine (plugin, 0.0f, 2);
            juce::Thread::sleep (10);
        }
    }
}

TEST (Vst3Chain, TheHostedAmplifierFollowsItsParameters)
{
    Vst3PluginHost host (sampleRate, blockSize);
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();
    plugin.prepareToPlay (sampleRate, blockSize);
    settle (plugin);

    auto* outputGain = host.parameter ("Output Gain");
    auto* stomp = host.parameter ("Stomp: On");
    ASSERT_NE (outputGain, nullptr);
    ASSERT_NE (stomp, nullptr);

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
