#include <gtest/gtest.h>

#include "ConnectedParameter.h"
#include "DecibelGain.h"
#include "PerChannelFilter.h"
#include "TptHighPass.h"
#include "StageTestSupport.h"
#include "Transposer.h"

#include <limits>

namespace
{
    juce::AudioBuffer<float> ones (int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, samples);
        return buffer;
    }
}

TEST (DecibelGain, RampsLinearlyFromThePreviousGainAndTreatsMinus100AsSilence)
{
    struct Case { float previousDb; float targetDb; std::vector<float> expected; };
    const auto g6 = std::pow (10.0f, 6.0f / 20.0f);
    const Case cases[] = {
        { -100.0f, 0.0f, { 0.0f, 0.25f, 0.5f, 0.75f } },      // fades in from exact silence
        { 0.0f, -100.0f, { 1.0f, 0.75f, 0.5f, 0.25f } },      // heads for exact silence
        { 0.0f, -120.0f, { 1.0f, 0.75f, 0.5f, 0.25f } },      // below -100 is silence too
        { 6.0f, 6.0f, { g6, g6, g6, g6 } },                   // equal gains: plain multiplication
        { -100.0f, -100.0f, { 0.0f, 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        auto buffer = ones (2, 4);
        auto previous = c.previousDb;
        applyGainRampDecibels (buffer, c.targetDb, previous);

        EXPECT_EQ (previous, c.targetDb);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR (buffer.getSample (channel, i), c.expected[(size_t) i], 1e-6f)
                    << c.previousDb << " -> " << c.targetDb << " sample " << i;
    }
}

TEST (DecibelGain, ABlockAfterARampToSilenceIsExactlySilent)
{
    float previous = 0.0f;
    auto first = ones (1, 8);
    applyGainRampDecibels (first, -100.0f, previous);

    auto second = ones (1, 8);
    applyGainRampDecibels (second, -100.0f, previous);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (second.getSample (0, i), 0.0f);
}

TEST (DecibelGain, FixedGainMultipliesEveryChannelOrSilences)
{
    struct Case { float db; float factor; };
    for (const auto& c : { Case { -6.0f, 0.50118723f }, Case { 12.0f, 3.9810717f }, Case { -100.0f, 0.0f }, Case { -150.0f, 0.0f } })
    {
        auto buffer = ones (2, 3);
        applyGainDecibels (juce::dsp::AudioBlock<float> (buffer), c.db);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (buffer.getSample (channel, 2), c.factor, 1e-6f) << c.db;
    }
}

TEST (DecibelGain, PeakOfAShortBlockIsTheLargestMagnitudeWhereverItLies)
{
    // Every length of the short blocks' own loop (longer ones go to JUCE),
    // the peak at every position (negative, among smaller samples), and a
    // NaN beside it, which never raises the peak.
    for (int length = 1; length <= 32; ++length)
        for (int position = 0; position < length; ++position)
        {
            juce::AudioBuffer<float> buffer (1, length);
            for (int i = 0; i < length; ++i)
                buffer.setSample (0, i, 0.25f * (float) ((i % 3) - 1));
            buffer.setSample (0, position, -0.75f);
            if (length > 1)
                buffer.setSample (0, (position + 1) % length, std::numeric_limits<float>::quiet_NaN());

            EXPECT_EQ (peakMagnitude (buffer, 0, length), 0.75f) << "length " << length << ", peak at " << position;
        }
}

TEST (ConnectedParameter, ReportsAChangeOnlyWhenTheValueDiffersFromTheLastApplied)
{
    StageParameterTree parameters;
    ConnectedParameter threshold;
    threshold.connect (parameters.tree, ParameterIds::gateThreshold);

    EXPECT_EQ (threshold.parameterId, ParameterIds::gateThreshold);
    EXPECT_EQ (threshold.lastAppliedValue, -100.0f);
    EXPECT_FALSE (threshold.hasChanged());

    parameters.set (ParameterIds::gateThreshold, -40.0f);
    EXPECT_TRUE (threshold.hasChanged());
    EXPECT_NEAR (threshold.takeCurrentValue(), -40.0f, 1e-4f);
    EXPECT_FALSE (threshold.hasChanged());

    // Moved away and back before the next block: nothing to apply.
    parameters.set (ParameterIds::gateThreshold, -20.0f);
    parameters.set (ParameterIds::gateThreshold, -40.0f);
    EXPECT_FALSE (threshold.hasChanged());
}

TEST (PerChannelFilter, LimitsCornersUnderNyquistAndDesignsNothingBelow1000Hz)
{
    EXPECT_EQ (PerChannelFilter::limitCorner (44100.0, 30000.0f), 21050.0f);
    EXPECT_EQ (PerChannelFilter::limitCorner (44100.0, 20000.0f), 20000.0f);
    EXPECT_FALSE (PerChannelFilter::canDesignAt (999.0));
    EXPECT_TRUE (PerChannelFilter::canDesignAt (1000.0));

    // A transposer prepared at 800 Hz keeps its pass-through high-pass filters.
    Transposer transposer;
    transposer.prepareFilters ({ 800.0, 16, 2 });
    juce::AudioBuffer<float> buffer (2, 16);
    TestSignals::fillSine (buffer, 5.0, 800.0, 0.5f);
    juce::AudioBuffer<float> original (buffer);

    juce::dsp::AudioBlock<float> block (buffer);
    transposer.highPass1.process (juce::dsp::ProcessContextReplacing<float> (block));
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));
}

TEST (PerChannelFilter, EveryChannelKeepsItsOwnStateOverSharedCoefficients)
{
    PerChannelFilter filter;
    filter.prepare ({ 48000.0, 64, 2 });
    filter.setCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (48000.0, 1000.0f));

    // Channel 0 gets an impulse, channel 1 silence: only channel 0 rings.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    juce::dsp::AudioBlock<float> block (buffer);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    EXPECT_GT (buffer.getMagnitude (0, 1, 63), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

TEST (PerChannelFilter, FiltersInSeriesMatchJucesFiltersOneAfterTheOther)
{
    // Tone-stack-like shelves and a peak; three blocks of noise on two channels.
    constexpr double rate = 48000.0;
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    const std::array<std::array<float, 6>, 3> designs { Design::makeLowShelf (rate, 300.0f, 0.7f, 0.56f),
                                                        Design::makePeakFilter (rate, 525.0f, 1.0f, 1.4f),
                                                        Design::makeHighShelf (rate, 2800.0f, 0.57f, 2.5f) };

    std::array<PerChannelFilter, 3> ours;
    std::vector<juce::dsp::IIR::Filter<float>> juces;
    for (size_t f = 0; f < designs.size(); ++f)
    {
        ours[f].prepare ({ rate, 100, 2 });
        ours[f].setCoefficients (designs[f]);
        for (int channel = 0; channel < 2; ++channel)
        {
            juces.emplace_back (new juce::dsp::IIR::Coefficients<float> (designs[f][0], designs[f][1], designs[f][2],
                                                                         designs[f][3], designs[f][4], designs[f][5]));
            juces.back().prepare ({ rate, 100, 1 });
        }
    }

    juce::Random random (5);
    for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
    {
        juce::AudioBuffer<float> buffer (2, 100);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 100; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
        juce::AudioBuffer<float> expected (buffer);

        PerChannelFilter::processInSeries<3> ({ &ours[0], &ours[1], &ours[2] }, juce::dsp::AudioBlock<float> (buffer));
        for (size_t f = 0; f < designs.size(); ++f)
            for (int channel = 0; channel < 2; ++channel)
            {
                auto block = juce::dsp::AudioBlock<float> (expected).getSingleChannelBlock ((size_t) channel);
                juces[f * 2 + (size_t) channel].process (juce::dsp::ProcessContextReplacing<float> (block));
            }

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 100; ++i)
                ASSERT_NEAR (buffer.getSample (channel, i), expected.getSample (channel, i), 1.0e-6f)
                    << "block " << blockIndex << ", channel " << channel << ", sample " << i;
    }
}

TEST (TptHighPass, MatchesJucesStateVariableHighPass)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        juce::dsp::StateVariableTPTFilter<float> juces;
        juces.prepare ({ rate, 64, 1 });
        juces.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        juces.setCutoffFrequency (10.0f);
        TptHighPass ours;
        ours.setCutoff (rate, 10.0f);

        juce::Random random (9);
        for (int i = 0; i < 5000; ++i)
        {
            const auto x = random.nextFloat() - 0.3f;
            ASSERT_NEAR (ours.processSample (x), juces.processSample (0, x), 1.0e-6f) << rate << " Hz, sample " << i;
        }
    }

    // Settled on a constant, it passes none of it on.
    TptHighPass settled;
    settled.setCutoff (48000.0, 10.0f);
    settled.settleOn (0.25f);
    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR (settled.processSample (0.25f), 0.0f, 1.0e-7f);
}
