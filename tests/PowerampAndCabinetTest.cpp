#include <gtest/gtest.h>

#include "CabStage.h"
#include "PowerampStage.h"
#include "Processor.h"

#include "BinaryData.h"

namespace
{
    float shelfGainDb (PerChannelFilter& filter, double frequency, double sampleRate)
    {
        return (float) juce::Decibels::gainToDecibels (filter.state->getMagnitudeForFrequency (frequency, sampleRate));
    }

    void setPlain (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

TEST (PowerampStage, KnobsBoostTheirShelvesFromFlatToSixDecibels)
{
    struct Case { float knob; float boostDb; };
    const Case cases[] = { { 0.0f, 0.0f }, { 5.0f, 3.0f }, { 10.0f, 6.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        Processor processor;
        setPlain (processor.parameters, "power-amp-resonance", c.knob);
        setPlain (processor.parameters, "power-amp-presence", c.knob);
        processor.prepareToPlay (44100.0, 256);

        auto& stage = processor.powerampStage;
        EXPECT_NEAR (shelfGainDb (stage.resonanceFilter, 20.0, 44100.0), c.boostDb, 0.15f);
        EXPECT_NEAR (shelfGainDb (stage.presenceFilter, 18000.0, 44100.0), c.boostDb, 0.15f);
        // Half the boost at the corner: the corners sit at 100 Hz and 3 kHz.
        EXPECT_NEAR (shelfGainDb (stage.resonanceFilter, 100.0, 44100.0), c.boostDb / 2.0f, 0.1f);
        EXPECT_NEAR (shelfGainDb (stage.presenceFilter, 3000.0, 44100.0), c.boostDb / 2.0f, 0.1f);
    }
}

TEST (PowerampStage, RunsOnlyWithThePreampOn)
{
    Processor processor;
    struct Case { bool powerAmp; bool stomp; bool active; };
    for (const auto& c : { Case { true, true, true }, Case { true, false, false }, Case { false, true, false } })
    {
        setPlain (processor.parameters, "power-amp-on", c.powerAmp ? 1.0f : 0.0f);
        setPlain (processor.parameters, "stomp-on", c.stomp ? 1.0f : 0.0f);
        EXPECT_EQ (processor.powerampStage.isActive(), c.active);
    }
}

TEST (CabinetStage, RateCompensationKeepsTheLevelAwayFromTheResponseRate)
{
    struct Case { double rate; float compensationDb; };
    const Case cases[] = { { 48000.0, -0.368f }, { 88200.0, -3.010f }, { 96000.0, -3.378f },
                           { 192000.0, -6.389f }, { 22050.0, 3.010f } };

    for (const auto& c : cases)
        EXPECT_NEAR (DualIRConvolution::rateCompensationDecibels (c.rate), c.compensationDb, 0.001f) << c.rate;
}

TEST (CabinetStage, ResponsesAreResampledToTheProcessingRate)
{
    juce::WavAudioFormat format;
    struct Case { double rate; int frames; };
    for (const auto& c : { Case { 44100.0, 2048 }, Case { 48000.0, 2229 }, Case { 96000.0, 4458 } })
    {
        juce::AudioBuffer<float> response;
        DualIRConvolution::decodeImpulseResponse (BinaryData::cab_1_wav, (size_t) BinaryData::cab_1_wavSize,
                                                  response, c.rate, format);
        EXPECT_EQ (response.getNumChannels(), 1);
        EXPECT_EQ (response.getNumSamples(), c.frames) << c.rate;
    }

    juce::AudioBuffer<float> untouched (1, 7);
    untouched.clear();
    DualIRConvolution::decodeImpulseResponse ("not a wav file", 14, untouched, 48000.0, format);
    EXPECT_EQ (untouched.getNumSamples(), 7);
}

TEST (CabinetStage, MixBlendsFromTheFirstCabinetToTheSecond)
{
    Processor processor;
    processor.prepareToPlay (44100.0, 256);
    auto& convolution = processor.cabStage.convolution;
    const auto& first = convolution.getResponse (0);
    const auto& second = convolution.getResponse (1);

    struct Case { float mix; float firstWeight; float secondWeight; };
    for (const auto& c : { Case { 0.0f, 1.0f, 0.0f }, Case { 1.0f, 0.0f, 1.0f }, Case { 0.5f, 0.5f, 0.5f } })
    {
        SCOPED_TRACE (c.mix);
        setPlain (processor.parameters, "cab-mix", c.mix);
        processor.cabStage.updateParametersIfChanged();
        EXPECT_TRUE (convolution.isBlendPending());

        const auto& blend = convolution.getBlend();
        for (int i = 0; i < blend.getNumSamples(); i += 97)
            EXPECT_NEAR (blend.getSample (0, i),
                         c.firstWeight * first.getSample (0, i) + c.secondWeight * second.getSample (0, i), 1.0e-6f);
    }
}
