#include <gtest/gtest.h>

#include "Processor.h"
#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

#include <map>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    using Settings = std::map<juce::String, float>;

    void setPlain (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Both responses are in place when preparation returns; process silence
        until the first gain ramps are over. */
    void waitForResponses (Processor& processor)
    {
        ASSERT_GT (processor.kestrovanStage.eqConvolution.getResponseLength(), 100);
        ASSERT_GT (processor.cabStage.convolution.getCurrentResponseSize(), 100);

        juce::AudioBuffer<float> silence (juce::jmax (processor.getTotalNumInputChannels(),
                                                      processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < (int) (0.3 * sampleRate) / blockSize; ++block)
        {
            silence.clear();
            processor.processBlock (silence, midi);
        }
    }

    void configure (Processor& processor, int inputs, int outputs, const Settings& settings)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        ASSERT_TRUE (processor.setBusesLayout (layout));

        for (const auto& [id, value] : settings)
            setPlain (processor.parameters, id, value);

        processor.prepareToPlay (sampleRate, blockSize);
        waitForResponses (processor);
    }

    /** A plucked-string phrase (Karplus-Strong), like a guitar's DI signal. */
    juce::AudioBuffer<float> guitarPhrase (double seconds, float peak)
    {
        juce::AudioBuffer<float> phrase (1, (int) (seconds * sampleRate));
        phrase.clear();
        juce::Random random (7);

        const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 164.81, 123.47 };
        const auto noteLength = phrase.getNumSamples() / (int) std::size (notes);

        for (size_t n = 0; n < std::size (notes); ++n)
        {
            const auto period = (int) (sampleRate / notes[n]);
            std::vector<float> line ((size_t) period);
            for (auto& sample : line)
                sample = random.nextFloat() * 2.0f - 1.0f;

            const auto start = (int) n * noteLength;
            for (int i = 0; i < noteLength; ++i)
            {
                auto& current = line[(size_t) (i % period)];
                const auto next = line[(size_t) ((i + 1) % period)];
                phrase.setSample (0, start + i, peak * current);
                current = 0.498f * (current + next);
            }
        }
        return phrase;
    }

    juce::AudioBuffer<float> sine (double frequency, double seconds, float amplitude)
    {
        juce::AudioBuffer<float> signal (1, (int) (seconds * sampleRate));
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
        return signal;
    }

    /** Plays a mono signal into every input channel, block by block, and collects the outputs. */
    juce::AudioBuffer<float> render (Processor& processor, const juce::AudioBuffer<float>& input)
    {
        const auto inputs = processor.getTotalNumInputChannels();
        const auto outputs = processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> output (outputs, input.getNumSamples());
        output.clear();
        juce::AudioBuffer<float> block (juce::jmax (inputs, outputs), blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start + blockSize <= input.getNumSamples(); start += blockSize)
        {
            block.clear();
            for (int channel = 0; channel < inputs; ++channel)
                block.copyFrom (channel, 0, input, 0, start, blockSize);
            processor.processBlock (block, midi);
            for (int channel = 0; channel < outputs; ++channel)
                output.copyFrom (channel, start, block, channel, 0, blockSize);
        }
        return output;
    }

    juce::AudioBuffer<float> renderWith (const Settings& settings, const juce::AudioBuffer<float>& input,
                                         int inputs = 1, int outputs = 2)
    {
        Processor processor;
        configure (processor, inputs, outputs, settings);
        return render (processor, input);
    }

    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel = 0)
    {
        auto difference = 0.0f;
        for (int i = 0; i < a.getNumSamples(); ++i)
            difference = juce::jmax (difference, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
        return difference;
    }

    float rmsDb (const juce::AudioBuffer<float>& buffer, int start = 0)
    {
        return juce::Decibels::gainToDecibels (buffer.getRMSLevel (0, start, buffer.getNumSamples() - start));
    }

    /** Power of the harmonics 2 to 8 relative to the fundamental, from one FFT frame. */
    float harmonicRatio (const juce::AudioBuffer<float>& signal, double fundamental)
    {
        constexpr int order = 14, size = 1 << order;
        juce::dsp::FFT fft (order);
        std::vector<float> data (2 * size, 0.0f);
        const auto start = signal.getNumSamples() - size;
        for (int i = 0; i < size; ++i)
        {
            const auto window = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);
            data[(size_t) i] = window * signal.getSample (0, start + i);
        }
        fft.performFrequencyOnlyForwardTransform (data.data());

        auto bandPower = [&] (double frequency)
        {
            const auto centre = (int) std::round (frequency * size / sampleRate);
            auto power = 0.0f;
            for (int bin = centre - 3; bin <= centre + 3; ++bin)
                power += data[(size_t) bin] * data[(size_t) bin];
            return power;
        };

        auto harmonics = 0.0f;
        for (int h = 2; h <= 8; ++h)
            harmonics += bandPower (fundamental * h);
        return harmonics / bandPower (fundamental);
    }

    void writeWav (const juce::AudioBuffer<float>& buffer, const juce::String& name)
    {
        const auto folder = juce::File (KESTROVAN_BINARY_DIR).getChildFile ("sound-check");
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            new juce::FileOutputStream (file), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

}

namespace
{
    /** The chain prepared for `announced` samples a block, fed in blocks whose
        sizes follow the list round and round (silence first, as after
        preparation, then the input in every input channel). */
    juce::AudioBuffer<float> renderInBlocks (const Settings& settings, const juce::AudioBuffer<float>& input,
                                             int inputs, int announced, const std::vector<int>& sizes)
    {
        Processor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        for (const auto& [id, value] : settings)
            setPlain (processor.parameters, id, value);
        processor.prepareToPlay (sampleRate, announced);

        // Silence first, as after preparation; the output is kept from the input's start on.
        const auto lead = (int) (0.3 * sampleRate);
        const auto total = lead + input.getNumSamples();
        juce::AudioBuffer<float> output (2, total);
        juce::AudioBuffer<float> block (2, announced);
        juce::MidiBuffer midi;

        for (int start = 0, b = 0; start < total; b = (b + 1) % (int) sizes.size())
        {
            const auto count = juce::jmin (sizes[(size_t) b], total - start);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, count);
            view.clear();
            for (int i = juce::jmax (start, lead); i < start + count; ++i)
                for (int channel = 0; channel < inputs; ++channel)
                    view.setSample (channel, i - start, input.getSample (0, i - lead));
            processor.processBlock (view, midi);
            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, start, view, channel, 0, count);
            start += count;
        }

        juce::AudioBuffer<float> played (2, input.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            played.copyFrom (channel, 0, output, channel, lead, input.getNumSamples());
        return played;
    }
}

namespace
{
    struct BlockRun
    {
        int announced;
        std::vector<int> sizes;
    };

    /** Renders the signal in every run's blocks and compares with blocks of 128, mono and stereo input. */
    void expectTheSameAtEveryBlockSize (const juce::AudioBuffer<float>& signal, const std::vector<BlockRun>& runs)
    {
        const struct { const char* name; int inputs; Settings settings; } layouts[] {
            { "mono input", 2, { { "mono-input", 1.0f } } },
            { "stereo input", 2, { { "mono-input", 0.0f } } },
        };

        for (const auto& layout : layouts)
        {
            const auto reference = renderInBlocks (layout.settings, signal, layout.inputs, 128, { 128 });
            const auto level = reference.getMagnitude (0, reference.getNumSamples());
            ASSERT_GT (level, 0.01f);

            for (const auto& run : runs)
            {
                SCOPED_TRACE (::testing::Message() << layout.name << ", announced blocks of " << run.announced);
                const auto output = renderInBlocks (layout.settings, signal, layout.inputs, run.announced, run.sizes);
                for (int channel = 0; channel < 2; ++channel)
                    EXPECT_LT (maxDifference (output, reference, channel), 1.0e-5f * level) << "channel " << channel;
            }
        }
    }
}

// The host's block size changes how the convolutions split their work (a
// time-domain head for short blocks, transformed partitions for long ones),
// not what comes out: the chain's output agrees to float rounding.
TEST (AmpChain, RendersTheSameAtEveryBlockSize)
{
    expectTheSameAtEveryBlockSize (guitarPhrase (1.0, 0.3f), {
        { 1, { 1 } },
        { 2, { 2 } },
        { 3, { 3 } },
        { 16, { 16 } },
        { 32, { 32 } },
        { 512, { 512 } },
        { 37, { 37, 5, 1, 37, 16 } },
        { 128, { 128, 16, 1, 127, 64, 33 } },
    });
}

// A steady sine passes through exact zeros, which a block of one sample holds alone.
TEST (AmpChain, ASineRendersTheSameAtEveryBlockSize)
{
    expectTheSameAtEveryBlockSize (sine (110.0, 1.0, 0.3f), { { 2, { 2 } }, { 3, { 3 } }, { 7, { 7 } }, { 64, { 64 } },
                                                               { 512, { 512 } }, { 37, { 37, 5, 2, 37, 16 } } });
}

// A block of one sample that holds a sine's exact zero (below -130 dBFS) is no
// silence to the preamp's models, which skip only a stretch of silent input.
TEST (AmpChain, ASineRendersTheSameInBlocksOfOneSample)
{
    expectTheSameAtEveryBlockSize (sine (110.0, 1.0, 0.3f), { { 1, { 1 } }, { 37, { 37, 5, 1, 37, 16 } } });
}

TEST (AmpChain, SwitchedOffStagesLeaveTheSignalAlone)
{
    const auto input = sine (220.0, 0.5, 0.3f);

    // With the preamp off, neither the preamp's nor the power amp's settings matter.
    const auto stompOffA = renderWith ({ { "stomp-on", 0.0f }, { "kestrovan-gain", 2.0f }, { "power-amp-presence", 0.0f } }, input);
    const auto stompOffB = renderWith ({ { "stomp-on", 0.0f }, { "kestrovan-gain", 9.0f }, { "kestrovan-boost", 1.0f },
                                        { "power-amp-presence", 10.0f }, { "kestrovan-high", 0.0f } }, input);
    EXPECT_LT (maxDifference (stompOffA, stompOffB), 1.0e-6f);

    // With the cabinet off, its mix does not matter; with it on, it does.
    const auto cabOffA = renderWith ({ { "cab-on", 0.0f }, { "cab-mix", 0.0f } }, input);
    const auto cabOffB = renderWith ({ { "cab-on", 0.0f }, { "cab-mix", 1.0f } }, input);
    EXPECT_LT (maxDifference (cabOffA, cabOffB), 1.0e-6f);
    const auto cabOnA = renderWith ({ { "cab-mix", 0.0f } }, input);
    const auto cabOnB = renderWith ({ { "cab-mix", 1.0f } }, input);
    EXPECT_GT (maxDifference (cabOnA, cabOnB), 1.0e-3f);
}

TEST (AmpChain, GateThresholdOfMinusHundredSwitchesTheGateOff)
{
    // A quiet hum well below a -30 dB threshold.
    const auto hum = sine (110.0, 1.0, 0.003f);
    const auto gateOff = renderWith ({ { "gate-threshold", -100.0f }, { "stomp-on", 0.0f } }, hum);
    const auto gateOn = renderWith ({ { "gate-threshold", -30.0f }, { "stomp-on", 0.0f } }, hum);

    const auto tail = hum.getNumSamples() / 2;
    EXPECT_GT (rmsDb (gateOff, tail), -70.0f);
    EXPECT_LT (rmsDb (gateOn, tail), rmsDb (gateOff, tail) - 3.0f);
}

TEST (AmpChain, OutputChannelsFollowTheLayout)
{
    const auto input = guitarPhrase (0.5, 0.3f);

    // One input on a stereo output: identical channels.
    const auto monoToStereo = renderWith ({}, input, 1, 2);
    for (int i = 0; i < monoToStereo.getNumSamples(); ++i)
        ASSERT_EQ (monoToStereo.getSample (0, i), monoToStereo.getSample (1, i));

    // Two inputs kept apart on one output: the output carries both channels, summed.
    const Settings stereo { { "mono-input", 0.0f } };
    const auto stereoToOne = renderWith (stereo, input, 2, 1);
    const auto stereoToTwo = renderWith (stereo, input, 2, 2);
    for (int i = 0; i < input.getNumSamples(); i += 11)
        ASSERT_NEAR (stereoToOne.getSample (0, i), stereoToTwo.getSample (0, i) + stereoToTwo.getSample (1, i), 1.0e-5f);
}

TEST (AmpChain, SilenceInGivesSilenceOutAndLoudInputStaysFinite)
{
    juce::AudioBuffer<float> silence (1, (int) sampleRate);
    silence.clear();
    for (const auto& settings : { Settings {}, Settings { { "kestrovan-boost", 1.0f }, { "kestrovan-gain", 10.0f } } })
    {
        const auto output = renderWith (settings, silence);
        EXPECT_LT (output.getMagnitude (0, 0, output.getNumSamples()), 1.0e-6f);
    }

    juce::AudioBuffer<float> fullScale (1, (int) sampleRate);
    juce::Random random (3);
    for (int i = 0; i < fullScale.getNumSamples(); ++i)
        fullScale.setSample (0, i, (i / 300) % 2 == 0 ? 1.0f : random.nextFloat() * 2.0f - 1.0f);

    const auto loud = renderWith ({ { "kestrovan-boost", 1.0f }, { "kestrovan-gain", 10.0f }, { "input-gain", 12.0f },
                                    { "output-gain", 12.0f }, { "power-amp-resonance", 10.0f } }, fullScale);
    EXPECT_TRUE (allFinite (loud));
}

TEST (AmpChain, PeaksAreReadAndResetAtOnce)
{
    Processor processor;
    configure (processor, 1, 2, {});
    render (processor, sine (440.0, 0.2, 0.5f));

    const auto inputPeak = processor.getInputPeakAndReset();
    EXPECT_NEAR (inputPeak, 0.5f, 0.01f);
    EXPECT_EQ (processor.getInputPeakAndReset(), 0.0f);
    EXPECT_GT (processor.getOutputPeakAndReset(), 0.0f);
    EXPECT_EQ (processor.getOutputPeakAndReset(), 0.0f);

    render (processor, sine (440.0, 0.05, 0.25f));
    EXPECT_NEAR (processor.resetPeaks(), 0.25f, 0.01f);
    EXPECT_EQ (processor.getOutputPeakAndReset(), 0.0f);
}

TEST (AmpChain, ProcessingAndSwitchingAllocateNothing)
{
    Processor processor;
    configure (processor, 2, 2, { { "gate-threshold", -60.0f } });
    const auto input = guitarPhrase (0.2, 0.3f);
    render (processor, input);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (const auto& change : { std::pair<const char*, float> { "kestrovan-boost", 1.0f }, { "power-amp-on", 0.0f },
                                { "cab-mix", 0.9f }, { "kestrovan-gain", 8.0f }, { "kestrovan-high", 2.0f },
                                { "mono-input", 0.0f }, { "power-amp-presence", 7.0f } })
    {
        setPlain (processor.parameters, change.first, change.second);
        for (int n = 0; n < 4; ++n)
        {
            block.copyFrom (0, 0, input, 0, n * blockSize, blockSize);
            block.copyFrom (1, 0, input, 0, n * blockSize, blockSize);
            AllocationCounter::Scope scope;
            processor.processBlock (block, midi);
            allocations += scope.allocationsSince();
        }
    }
    EXPECT_EQ (allocations, 0u);
}

TEST (AmpChainSound, DistortionRisesWithGainAndBoostAtASaneLevel)
{
    // A person can listen to these: build/sound-check/*.wav.
    const auto phrase = guitarPhrase (4.0, 0.25f);
    const auto clean = renderWith ({}, phrase);
    const auto driven = renderWith ({ { "kestrovan-boost", 1.0f }, { "kestrovan-gain", 10.0f } }, phrase);
    writeWav (clean, "default.wav");
    writeWav (driven, "high-gain-boost.wav");

    for (const auto* output : { &clean, &driven })
    {
        EXPECT_GT (rmsDb (*output), -40.0f);
        EXPECT_LT (output->getMagnitude (0, 0, output->getNumSamples()), 4.0f);
        const auto mean = std::accumulate (output->getReadPointer (0), output->getReadPointer (0) + output->getNumSamples(), 0.0)
                          / output->getNumSamples();
        EXPECT_LT (std::abs (mean), 0.005);
    }

    // Harmonics measured before the cabinet, which would filter them away.
    const auto tone = sine (196.0, 1.0, 0.2f);
    const Settings cabOff { { "cab-on", 0.0f } };
    auto with = [&] (Settings extra) { extra.insert (cabOff.begin(), cabOff.end()); return harmonicRatio (renderWith (extra, tone), 196.0); };

    const auto noGain = with ({ { "kestrovan-gain", 0.0f } });
    const auto fullGain = with ({ { "kestrovan-gain", 10.0f } });
    const auto noGainBoosted = with ({ { "kestrovan-gain", 0.0f }, { "kestrovan-boost", 1.0f } });
    EXPECT_GT (fullGain, 2.0f * noGain);
    EXPECT_GT (noGainBoosted, 2.0f * noGain);
}

namespace
{
    float peakDb (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        return juce::Decibels::gainToDecibels (buffer.getMagnitude (0, start, numSamples), -200.0f);
    }

    /** A plucked note that fades to exact silence at its end. */
    juce::AudioBuffer<float> pluckedNote (double seconds, float peak)
    {
        auto note = guitarPhrase (seconds, peak);
        const auto fade = (int) (0.05 * sampleRate);
        note.applyGainRamp (0, note.getNumSamples() - fade, fade, 1.0f, 0.0f);
        return note;
    }

    juce::AudioBuffer<float> joined (std::initializer_list<const juce::AudioBuffer<float>*> parts)
    {
        int total = 0;
        for (const auto* part : parts)
            total += part->getNumSamples();
        juce::AudioBuffer<float> result (1, total);
        int position = 0;
        for (const auto* part : parts)
        {
            result.copyFrom (0, position, *part, 0, 0, part->getNumSamples());
            position += part->getNumSamples();
        }
        return result;
    }
}

TEST (AmpChainStart, TheFirstBlockAfterPreparationDoesNotClick)
{
    // After every preparation the first block of a steady tone must come out
    // at the level of the same tone a second later, without the jump of
    // networks (or filters behind them) that start away from where silence
    // leaves them. The faint tone (-100 dBFS) shows the smallest jump.
    const auto steadyStart = (int) (1.0 * sampleRate) / blockSize * blockSize;

    for (const auto level : { 1.0e-5f, 3.0e-3f })
        for (const auto& settings : { Settings {}, Settings { { "kestrovan-boost", 1.0f }, { "kestrovan-gain", 9.0f } },
                                      Settings { { "power-amp-on", 0.0f }, { "kestrovan-gain", 2.0f } } })
        {
            const auto tone = sine (196.0, 1.5, level);
            Processor processor;
            configure (processor, 1, 2, settings);

            for (int preparation = 0; preparation < 2; ++preparation)
            {
                if (preparation > 0)
                {
                    render (processor, guitarPhrase (0.5, 0.5f)); // loud playing, then the host prepares again
                    processor.prepareToPlay (sampleRate, blockSize);
                    waitForResponses (processor);
                }

                const auto output = render (processor, tone);
                const auto firstBlock = peakDb (output, 0, blockSize);
                const auto settled = peakDb (output, steadyStart, blockSize);
                EXPECT_LT (firstBlock, settled + 1.5f) << "tone at " << juce::Decibels::gainToDecibels (level)
                                                       << " dBFS, preparation " << preparation << ": first block "
                                                       << firstBlock << " dB, settled " << settled << " dB";
            }
        }
}

TEST (AmpChainStart, TheFirstNoteAfterLoadingIsAsLoudAsTheSameNoteLater)
{
    const auto note = pluckedNote (0.6, 0.3f);
    juce::AudioBuffer<float> pause (1, (int) (1.0 * sampleRate));
    pause.clear();
    const auto input = joined ({ &note, &pause, &note });

    for (const auto& settings : { Settings {}, Settings { { "kestrovan-gain", 10.0f }, { "kestrovan-boost", 1.0f } } })
    {
        Processor processor;
        configure (processor, 1, 2, settings);
        const auto output = render (processor, input);

        // The first 200 ms of each note, where a gain ramping up from 0 would show.
        const auto length = (int) (0.2 * sampleRate);
        const auto first = juce::Decibels::gainToDecibels (output.getRMSLevel (0, 0, length));
        const auto later = juce::Decibels::gainToDecibels (output.getRMSLevel (0, note.getNumSamples() + pause.getNumSamples(), length));
        EXPECT_NEAR (first, later, 1.0f);
    }
}
