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

// The shipped cabinets are mono; a stereo pair of responses blends channel by
// channel, and a mono second response serves both channels of a stereo first.
TEST (CabinetStage, MixBlendsEveryChannelOfStereoResponses)
{
    constexpr int length = 256;
    const auto wavOf = [] (int channels, float scale)
    {
        juce::MemoryBlock bytes;
        {
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
                new juce::MemoryOutputStream (bytes, false), 44100.0, (unsigned int) channels, 24, {}, 0));
            juce::AudioBuffer<float> response (channels, length);
            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < length; ++i)
                    response.setSample (channel, i, scale * (float) (channel + 1) * std::exp (-0.02f * (float) i)
                                                        * std::cos (0.3f * (float) (i * (channel + 2))));
            writer->writeFromAudioSampleBuffer (response, 0, length);
        }
        return bytes;
    };

    struct Case { const char* name; int secondChannels; };
    for (const auto& c : { Case { "stereo second response", 2 }, Case { "mono second response", 1 } })
    {
        SCOPED_TRACE (c.name);
        DualIRConvolution convolution;
        convolution.prepare ({ 44100.0, 128, 2 });
        const auto first = wavOf (2, 0.5f), second = wavOf (c.secondChannels, -0.25f);
        juce::WavAudioFormat format;
        convolution.loadImpulseResponses (first.getData(), first.getSize(), second.getData(), second.getSize(), format);

        convolution.setMix (0.25f);
        convolution.updateBlend();

        const auto& blend = convolution.getBlend();
        const auto& firstResponse = convolution.getResponse (0);
        const auto& secondResponse = convolution.getResponse (1);
        ASSERT_EQ (blend.getNumChannels(), 2);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; i += 7)
                EXPECT_NEAR (blend.getSample (channel, i),
                             0.75f * firstResponse.getSample (channel, i)
                                 + 0.25f * secondResponse.getSample (juce::jmin (channel, c.secondChannels - 1), i),
                             1.0e-6f)
                    << "channel " << channel << ", sample " << i;
    }
}
