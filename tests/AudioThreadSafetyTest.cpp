#include <gtest/gtest.h>

#include "Processor.h"
#include "support/AllocationCounter.h"
#include "support/WrapperTypeScope.h"

#include <cmath>

// What a host does on its audio thread: it sets automated parameters (JUCE's
// VST3 client calls setValueNotifyingHost there) and then processes the block.
// None of it may allocate, whatever the parameters do.

namespace
{
    bool isSwitch (const juce::RangedAudioParameter& parameter) { return parameter.getNumSteps() == 2; }

    /** A new normalised value: switches flip, the transpose takes a whole
        semitone (0, which bypasses the transposer, included), the rest any value. */
    float nextValue (const juce::RangedAudioParameter& parameter, juce::Random& random)
    {
        if (isSwitch (parameter))
            return parameter.getValue() >= 0.5f ? 0.0f : 1.0f;

        if (parameter.getParameterID() == "input-transpose")
            return parameter.convertTo0to1 ((float) (random.nextInt (25) - 12));

        return random.nextFloat();
    }

    void fillGuitarLike (juce::AudioBuffer<float>& buffer, juce::int64 start, double sampleRate)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = (double) (start + i) / sampleRate;
            const auto envelope = (float) std::exp (-3.0 * std::fmod (t, 0.7));
            const auto sample = envelope * (0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                                            + 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 331.0 * t));
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, sample);
        }
    }
}

TEST (AudioThread, AutomatingEveryParameterAllocatesNothing)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        juce::AudioProcessor::WrapperType wrapper;
    };

    for (const auto& c : { Case { 48000.0, 128, juce::AudioProcessor::wrapperType_VST3 },
                           Case { 44100.0, 512, juce::AudioProcessor::wrapperType_Standalone },
                           Case { 96000.0, 64, juce::AudioProcessor::wrapperType_VST3 },
                           Case { 22050.0, 256, juce::AudioProcessor::wrapperType_Standalone },
                           Case { 11025.0, 100, juce::AudioProcessor::wrapperType_VST3 } })
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << " Hz, blocks of " << c.blockSize << ", wrapper " << (int) c.wrapper);
        const WrapperTypeScope wrapper (c.wrapper);
        Processor processor;

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (c.sampleRate, c.blockSize);

        std::vector<juce::RangedAudioParameter*> parameters;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                parameters.push_back (ranged);
        ASSERT_GE (parameters.size(), 18u);

        juce::AudioBuffer<float> buffer (2, c.blockSize);
        juce::MidiBuffer midi;
        juce::Random random (17);
        std::vector<int> changes (parameters.size(), 0);
        std::size_t allocations = 0;
        const auto numBlocks = (int) (6.0 * c.sampleRate) / c.blockSize;

        for (int block = 0; block < numBlocks; ++block)
        {
            fillGuitarLike (buffer, (juce::int64) block * c.blockSize, c.sampleRate);

            // Two parameters move per block; over the run each moves many times.
            const auto first = (size_t) random.nextInt ((int) parameters.size());
            const auto second = (size_t) random.nextInt ((int) parameters.size());
            const auto firstValue = nextValue (*parameters[first], random);
            const auto secondValue = nextValue (*parameters[second], random);
            ++changes[first];
            ++changes[second];

            const AllocationCounter::Scope scope;
            parameters[first]->setValueNotifyingHost (firstValue);
            parameters[second]->setValueNotifyingHost (secondValue);
            processor.processBlock (buffer, midi);
            allocations += scope.allocationsSince();
        }

        EXPECT_EQ (allocations, 0u);
        for (size_t p = 0; p < parameters.size(); ++p)
            EXPECT_GT (changes[p], 20) << parameters[p]->getParameterID();
    }
}

TEST (AudioThread, TwoInstancesRenderAlikeFromTheFirstBlockHoweverLongAfterPreparation)
{
    // An offline bounce starts processing the moment preparation returns; it
    // must sound as the same bounce started a while later. Both convolutions'
    // responses, the room's among them, are in place when prepareToPlay returns.
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        float transpose;
    };

    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_VST3, 0.0f },
                           Case { juce::AudioProcessor::wrapperType_Standalone, 5.0f } })
    {
        SCOPED_TRACE ((int) c.wrapper);
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 256;
        constexpr int numBlocks = 200;

        const auto render = [&] (int waitMs)
        {
            const WrapperTypeScope wrapper (c.wrapper);
            Processor processor;
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            processor.setBusesLayout (layout);

            for (auto* parameter : processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                {
                    if (ranged->getParameterID() == "input-transpose")
                        ranged->setValueNotifyingHost (ranged->convertTo0to1 (c.transpose));
                    if (ranged->getParameterID() == "studioEnv")
                        ranged->setValueNotifyingHost (1.0f);
                }

            processor.prepareToPlay (sampleRate, blockSize);
            juce::Thread::sleep (waitMs);

            juce::AudioBuffer<float> output (2, numBlocks * blockSize);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int block = 0; block < numBlocks; ++block)
            {
                fillGuitarLike (buffer, (juce::int64) block * blockSize, sampleRate);
                processor.processBlock (buffer, midi);
                processor.inOutStage.getTransposer().pitchShifter.waitForWorker(); // as in timely playback
                for (int channel = 0; channel < 2; ++channel)
                    output.copyFrom (channel, block * blockSize, buffer, channel, 0, blockSize);
            }
            return output;
        };

        const auto atOnce = render (0);
        const auto later = render (300);

        ASSERT_GT (atOnce.getMagnitude (0, atOnce.getNumSamples()), 0.01f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < atOnce.getNumSamples(); ++i)
                ASSERT_EQ (atOnce.getSample (channel, i), later.getSample (channel, i))
                    << "channel " << channel << ", block " << i / blockSize;
    }
}
