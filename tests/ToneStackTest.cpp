#include <gtest/gtest.h>

#include "KestrovanToneStack.h"

namespace
{
    constexpr double sampleRate = 44100.0;

    /** The gain of one of the tone stack's filters at a frequency, in dB. */
    float responseDb (PerChannelFilter& filter, double frequency)
    {
        return (float) juce::Decibels::gainToDecibels (
            filter.state->getMagnitudeForFrequency (frequency, sampleRate), -200.0);
    }

    struct PreparedToneStack
    {
        KestrovanToneStack stack;

        PreparedToneStack()
        {
            const juce::dsp::ProcessSpec spec { sampleRate, 256, 2 };
            stack.sampleRate = sampleRate;
            stack.lowFilter.prepare (spec);
            stack.midFilter.prepare (spec);
            stack.highFilter.prepare (spec);
        }
    };
}

TEST (ToneStack, KnobLawsFollowTheWorkedTable)
{
    struct Row { float knob; KestrovanToneStack::Band low, mid, high; };
    const Row rows[] = {
        { 0.0f,  { -5.0f, 300.0f, 0.7f },  { -4.0f, 550.0f, 1.0f },   { -12.0f, 1100.0f, 0.55f } },
        { 2.5f,  { -2.5f, 335.0f, 0.7f },  { -2.0f, 537.5f, 1.0f },   { -6.0f, 1525.0f, 0.555f } },
        { 5.0f,  { 0.0f, 370.0f, 0.7f },   { 0.0f, 525.0f, 1.0f },    { 0.0f, 1950.0f, 0.56f } },
        { 7.5f,  { 1.0f, 405.0f, 0.7f },   { 1.5f, 512.5f, 1.0f },    { 4.0f, 2375.0f, 0.565f } },
        { 10.0f, { 2.0f, 440.0f, 0.7f },   { 3.0f, 500.0f, 1.0f },    { 8.0f, 2800.0f, 0.57f } },
    };

    auto expectBand = [] (const KestrovanToneStack::Band& actual, const KestrovanToneStack::Band& expected)
    {
        EXPECT_NEAR (actual.gainDb, expected.gainDb, 1.0e-4f);
        EXPECT_NEAR (actual.cornerHz, expected.cornerHz, 1.0e-3f);
        EXPECT_NEAR (actual.q, expected.q, 1.0e-5f);
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.knob);
        const auto position = row.knob / 10.0f;
        expectBand (KestrovanToneStack::lowBand (position), row.low);
        expectBand (KestrovanToneStack::midBand (position), row.mid);
        expectBand (KestrovanToneStack::highBand (position), row.high);
    }
}

TEST (ToneStack, FiltersReachTheirGainsWhereTheKnobsPutThem)
{
    struct Case { float knob; float lowAt40Hz; float midAtCorner; float highAt15kHz; };
    const Case cases[] = {
        { 0.0f, -5.0f, -4.0f, -12.0f },
        { 5.0f, 0.0f, 0.0f, 0.0f },
        { 10.0f, 2.0f, 3.0f, 8.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        PreparedToneStack prepared;
        auto& stack = prepared.stack;
        stack.setLow (c.knob);
        stack.setMid (c.knob);
        stack.setHigh (c.knob);

        EXPECT_NEAR (responseDb (stack.lowFilter, 40.0), c.lowAt40Hz, 0.3f);
        EXPECT_NEAR (responseDb (stack.midFilter, KestrovanToneStack::midBand (c.knob / 10.0f).cornerHz),
                     c.midAtCorner, 0.05f);
        EXPECT_NEAR (responseDb (stack.highFilter, 15000.0), c.highAt15kHz, 0.5f);
    }
}

TEST (ToneStack, KnobsBeforePreparationLeaveThePassThroughFilters)
{
    KestrovanToneStack stack;
    const juce::dsp::ProcessSpec spec { sampleRate, 64, 1 };
    stack.lowFilter.prepare (spec);
    stack.midFilter.prepare (spec);
    stack.highFilter.prepare (spec);

    for (const auto rate : { 0.0, 999.0 })
    {
        stack.sampleRate = rate;
        stack.setLow (5.0f);
        stack.setMid (5.0f);
        stack.setHigh (5.0f);
    }

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    juce::dsp::AudioBlock<float> block (buffer);
    stack.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 1.0f);
    EXPECT_EQ (buffer.getMagnitude (0, 1, 63), 0.0f);
}
