#include <gtest/gtest.h>

#include "support/Vst3PluginHost.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;

    struct OfflineCase
    {
        const char* name;
        int blockSize;
        int semitones;
        bool offlineBeforePreparing; // else the host switches to offline rendering after preparing
    };

    /** Renders a sine through the hosted plug-in as fast as it goes and returns the left output. */
    std::vector<float> renderSine (juce::AudioPluginInstance& plugin, int blockSize, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> output;
        double phase = 0.0;
        const auto numBlocks = (int) (seconds * sampleRate) / blockSize;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i, phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate)
                buffer.setSample (0, i, 0.3f * (float) std::sin (phase)), buffer.setSample (1, i, buffer.getSample (0, i));

            plugin.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return output;
    }

    /** The quietest 10 ms stretch from `from` on, relative to the level of the whole stretch, in dB. */
    double quietestStretchDb (const std::vector<float>& signal, size_t from)
    {
        const auto window = (size_t) (0.01 * sampleRate);
        auto rms = [&] (size_t begin, size_t end)
        {
            double sum = 0.0;
            for (auto i = begin; i < end; ++i)
                sum += (double) signal[i] * signal[i];
            return std::sqrt (sum / (double) (end - begin)) + 1.0e-12;
        };

        const auto overall = rms (from, signal.size());
        auto quietest = overall;
        for (auto begin = from; begin + window <= signal.size(); begin += window)
            quietest = std::min (quietest, rms (begin, begin + window));
        return 20.0 * std::log10 (quietest / overall);
    }
}

class Vst3OfflineRender : public ::testing::TestWithParam<OfflineCase>
{
};

TEST_P (Vst3OfflineRender, TheTransposerSwitchedOnAfterPreparingSoundsAtOnce)
{
    // A host's export renders faster than real time, so nothing built on
    // another thread in the meantime may be waited for block by block: the
    // export must sound as playback does, the shifted note following the
    // transposer's own short delay.
    const auto& c = GetParam();
    Vst3PluginHost host (sampleRate, c.blockSize);
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();

    if (c.offlineBeforePreparing)
        plugin.setNonRealtime (true);

    plugin.prepareToPlay (sampleRate, c.blockSize);

    if (! c.offlineBeforePreparing)
        plugin.setNonRealtime (true);

    auto* transpose = host.parameter ("Input Transpose");
    ASSERT_NE (transpose, nullptr);
    transpose->setValue ((float) (c.semitones + 12) / 24.0f);

    const auto output = renderSine (plugin, c.blockSize, 2.0);

    // After the delay and the first notes' fade-in (well under 0.2 s): no stretch of silence.
    const auto settled = (size_t) (0.2 * sampleRate);
    ASSERT_GT (output.size(), settled);
    EXPECT_GT (quietestStretchDb (output, settled), -6.0);

    plugin.releaseResources();
}

INSTANTIATE_TEST_SUITE_P (ShiftsAndBlockSizes, Vst3OfflineRender,
                          ::testing::Values (OfflineCase { "UpAFifthOfflineFromTheStart", 256, 7, true },
                                             OfflineCase { "DownAFourthOfflineFromTheStart", 64, -5, true },
                                             OfflineCase { "UpAnOctaveOfflineAfterPreparing", 512, 12, false }),
                          [] (const ::testing::TestParamInfo<OfflineCase>& info) { return std::string (info.param.name); });
