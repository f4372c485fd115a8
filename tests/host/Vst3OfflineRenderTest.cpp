#include <gtest/gtest.h>

#include "support/AudioChecks.h"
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

    void PrintTo (const OfflineCase& offlineCase, std::ostream* stream) { *stream << offlineCase.name; }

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

    /** The level of the quietest 10 ms stretch from `from` on, in dB full scale. */
    double quietestStretchDb (const std::vector<float>& signal, size_t from)
    {
        const auto window = (size_t) (0.01 * sampleRate);
        auto quietest = 1.0e30;
        for (auto begin = from; begin + window <= signal.size(); begin += window)
        {
            double sum = 0.0;
            for (auto i = begin; i < begin + window; ++i)
                sum += (double) signal[i] * signal[i];
            quietest = std::min (quietest, std::sqrt (sum / (double) window));
        }
        return 20.0 * std::log10 (quietest + 1.0e-12);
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

    // The preamp and cabinet off, the export runs many times faster than real time.
    for (const auto* name : { "Stomp: On", "Cab: On" })
    {
        auto* stage = host.parameter (name);
        ASSERT_NE (stage, nullptr) << name;
        stage->setValue (0.0f);
    }

    auto* transpose = host.parameter ("Input Transpose");
    ASSERT_NE (transpose, nullptr);
    transpose->setValue ((float) (c.semitones + 12) / 24.0f);

    const auto output = renderSine (plugin, c.blockSize, 2.0);

    // After the transposer's delay and fade-in (under 0.1 s): no stretch of
    // silence, and the note at its shifted pitch.
    const auto settled = (size_t) (0.1 * sampleRate);
    ASSERT_GT (output.size(), settled);
    EXPECT_GT (quietestStretchDb (output, settled), -40.0);

    const auto expected = 220.0 * std::pow (2.0, c.semitones / 12.0);
    EXPECT_NEAR (1200.0 * std::log2 (zeroCrossingFrequency (output, output.size() / 2, output.size(), sampleRate) / expected), 0.0, 10.0);

    plugin.releaseResources();
}

INSTANTIATE_TEST_SUITE_P (ShiftsAndBlockSizes, Vst3OfflineRender,
                          ::testing::Values (OfflineCase { "UpAFifthOfflineFromTheStart", 256, 7, true },
                                             OfflineCase { "DownAFourthOfflineFromTheStart", 64, -5, true },
                                             OfflineCase { "UpAnOctaveOfflineAfterPreparing", 512, 12, false }),
                          [] (const ::testing::TestParamInfo<OfflineCase>& param) { return std::string (param.param.name); });
