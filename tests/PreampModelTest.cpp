#include <gtest/gtest.h>

#include "NNModelBank.h"
#include "PreampNetwork.h"
#include "PreampRestingStates.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace
{
    juce::File sourceFile (const juce::String& relativePath)
    {
        return juce::File (KESTROVAN_SOURCE_DIR).getChildFile (relativePath);
    }

    juce::String modelText (const juce::String& name)
    {
        return sourceFile ("resources/models/" + name + ".json").loadFileAsString();
    }

    PreampModelWeights parsedModel (const juce::String& name)
    {
        PreampModelWeights weights;
        const auto text = modelText (name).toStdString();
        const auto result = PreampModelWeights::parse (text.data(), text.size(), weights);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return weights;
    }

    juce::Result loadText (NNModelBank& bank, const std::string& text)
    {
        return bank.loadModel (text.data(), text.size(), NNModelBank::networkTypeLstm, NNModelBank::sizeIndexHidden32, true);
    }

    /** Every kernel this CPU runs. */
    std::vector<PreampNetworkKernel::Function> availableKernels()
    {
        std::vector<PreampNetworkKernel::Function> kernels { PreampNetworkKernel::portable() };
        for (auto kernel : { PreampNetworkKernel::avx2Fma(), PreampNetworkKernel::avx512() })
            if (kernel != nullptr)
                kernels.push_back (kernel);
        return kernels;
    }

    /** Outputs of every kernel this CPU runs for one model over one input, in blocks whose
        lengths `lengthAfter` gives, each from the one before (the first from 0). */
    template <typename LengthAfter>
    std::vector<std::vector<float>> outputsOfEveryKernel (const PreampModelWeights& weights, const std::vector<float>& input,
                                                          const std::vector<float>& gain, float delay, LengthAfter lengthAfter)
    {
        std::vector<std::vector<float>> outputs;
        for (auto kernel : availableKernels())
        {
            PreampNetwork network;
            network.setKernel (kernel);
            network.setWeights (weights);
            network.prepare (delay);
            std::vector<float> output (input.size());
            for (size_t start = 0, length = lengthAfter ((size_t) 0); start < input.size(); start += length, length = lengthAfter (length))
            {
                const auto count = std::min (length, input.size() - start);
                network.process (input.data() + start, gain.data() + start, output.data() + start, (int) count);
            }
            outputs.push_back (output);
        }
        return outputs;
    }

    /** A plucked-string-like test signal: a decaying, slightly detuned pair of tones. */
    juce::AudioBuffer<float> guitarBlock (int numChannels, int numSamples, double sampleRate, float level = 0.4f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = i / sampleRate;
                const auto tone = std::sin (2 * juce::MathConstants<double>::pi * 196.0 * t)
                                  + 0.5 * std::sin (2 * juce::MathConstants<double>::pi * 247.5 * t + channel);
                buffer.setSample (channel, i, static_cast<float> (level * std::exp (-3.0 * t) * tone / 1.5));
            }
        return buffer;
    }

    void expectSameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << "channel " << channel << " sample " << i;
    }

    /** Straightforward double-precision LSTM with a fractional recurrent delay,
        written from the definition: the state fed back at step n is the state
        at time n - D, linearly interpolated between whole steps (zero before
        the start); the output is the dense layer on that same delayed state. */
    std::vector<double> referenceNetwork (const PreampModelWeights& w, const std::vector<float>& x,
                                          const std::vector<float>& g, double delay)
    {
        constexpr int units = PreampModelWeights::numUnits;
        constexpr int columns = PreampModelWeights::numGateColumns;
        std::vector<std::vector<double>> hs, cs;
        const auto stateAt = [] (const std::vector<std::vector<double>>& states, double time) {
            std::vector<double> result (units, 0.0);
            const auto lower = static_cast<long> (std::floor (time));
            const auto fraction = time - static_cast<double> (lower);
            for (int u = 0; u < units; ++u)
            {
                const auto a = lower >= 0 ? states[(size_t) lower][(size_t) u] : 0.0;
                const auto b = lower + 1 >= 0 && fraction > 0 ? states[(size_t) (lower + 1)][(size_t) u] : 0.0;
                result[(size_t) u] = (1 - fraction) * a + fraction * b;
            }
            return result;
        };
        const auto sigmoid = [] (double z) { return 1.0 / (1.0 + std::exp (-z)); };

        std::vector<double> out;
        for (size_t n = 0; n < x.size(); ++n)
        {
            const auto time = static_cast<double> (n) - delay;
            const auto h = stateAt (hs, time);
            const auto c = stateAt (cs, time);
            std::vector<double> z (columns);
            for (int k = 0; k < columns; ++k)
            {
                z[(size_t) k] = w.bias[(size_t) k] + x[n] * (double) w.inputKernel[(size_t) k] + g[n] * (double) w.inputKernel[(size_t) (columns + k)];
                for (int j = 0; j < units; ++j)
                    z[(size_t) k] += h[(size_t) j] * w.recurrentKernel[(size_t) (j * columns + k)];
            }
            std::vector<double> newH (units), newC (units);
            for (int u = 0; u < units; ++u)
            {
                newC[(size_t) u] = sigmoid (z[(size_t) (units + u)]) * c[(size_t) u]
                                   + sigmoid (z[(size_t) u]) * std::tanh (z[(size_t) (2 * units + u)]);
                newH[(size_t) u] = sigmoid (z[(size_t) (3 * units + u)]) * std::tanh (newC[(size_t) u]);
            }
            hs.push_back (newH);
            cs.push_back (newC);

            const auto delayed = stateAt (hs, static_cast<double> (n + 1) - delay);
            double y = w.denseBias;
            for (int u = 0; u < units; ++u)
                y += w.denseKernel[(size_t) u] * delayed[(size_t) u];
            out.push_back (y);
        }
        return out;
    }
}

TEST (PreampNetwork, AgreesWithTheTrainingToolsForwardPass)
{
    const auto vector = juce::JSON::parse (sourceFile ("tests/data/amp_model_vector.json"));
    ASSERT_TRUE (vector.isObject());
    const auto weights = parsedModel (juce::File::createFileWithoutCheckingPath (vector["model"].toString()).getFileNameWithoutExtension());
    const auto* input = vector["input"].getArray();
    const auto* gain = vector["gain"].getArray();
    const auto* expected = vector["network_output"].getArray();
    ASSERT_TRUE (input != nullptr && gain != nullptr && expected != nullptr);
    ASSERT_EQ (input->size(), expected->size());

    for (auto kernel : availableKernels())
    {
        PreampNetwork network;
        network.setKernel (kernel);
        network.setWeights (weights);
        network.prepare (1.0f);
        double worst = 0.0;
        for (int i = 0; i < input->size(); ++i)
        {
            const auto y = network.process (static_cast<float> ((*input)[i]), static_cast<float> ((*gain)[i]));
            worst = std::max (worst, std::abs (y - static_cast<double> ((*expected)[i])));
        }
        EXPECT_LT (worst, 1e-5) << PreampNetworkKernel::getName (kernel);
    }
}

TEST (PreampNetwork, EveryKernelGivesTheSameOutputsToRounding)
{
    const auto vector = juce::JSON::parse (sourceFile ("tests/data/amp_model_vector.json"));
    ASSERT_TRUE (vector.isObject());
    const auto weights = parsedModel (juce::File::createFileWithoutCheckingPath (vector["model"].toString()).getFileNameWithoutExtension());
    std::vector<float> input, movingGain;
    for (const auto& v : *vector["input"].getArray())
        input.push_back (static_cast<float> (v));
    for (const auto& v : *vector["gain"].getArray())
        movingGain.push_back (static_cast<float> (v));
    ASSERT_EQ (input.size(), movingGain.size());
    std::vector<float> steadyGain (input.size(), 0.5f);

    // The gain of the vector moves with every sample; a steady one takes the
    // kernels' shortcut for a constant gain. Runs of several lengths, at
    // 44.1 kHz (no delayed states) and at 96 kHz (two delayed states).
    for (const std::vector<float>* gain : { &movingGain, &steadyGain })
        for (const auto delay : { 1.0f, 2.1768707f })
        {
            const auto outputs = outputsOfEveryKernel (weights, input, *gain, delay, [] (size_t previous)
                                                       { return previous == 0 ? (size_t) 1 : previous % 37 + 5; });

            // A few units in the last place of full scale: rounding, carried through the recurrence.
            const auto kernels = availableKernels();
            for (size_t a = 0; a < outputs.size(); ++a)
                for (size_t b = a + 1; b < outputs.size(); ++b)
                {
                    float worst = 0.0f;
                    for (size_t i = 0; i < input.size(); ++i)
                        worst = std::max (worst, std::abs (outputs[a][i] - outputs[b][i]));
                    EXPECT_LT (worst, 1.0e-6f) << PreampNetworkKernel::getName (kernels[a]) << " against "
                                               << PreampNetworkKernel::getName (kernels[b]) << ", delay " << delay
                                               << (gain == &steadyGain ? ", steady gain" : ", moving gain");
                }
        }
}

TEST (PreampNetwork, EveryKernelFollowsTheNetworkOverLongRunsAtFullGain)
{
    // A second of picked notes at full scale and full gain, where the state
    // swings widest. The kernels sum and divide in different orders; the
    // recurrence carries their rounding from step to step, so over thousands
    // of steps they part by a few units in the sixth decimal (as they did
    // before any kernel was tuned), against one in the seventh on the short
    // vector of the test above. They must stay that close to the network
    // computed in double precision and to each other, and not drift.
    constexpr double sampleRate = 48000.0;
    constexpr int noteLength = 6000;
    std::vector<float> input;
    for (const auto level : { 1.0f, 0.25f, 0.9f, 0.05f, 1.0f, 0.6f, 1.0f, 0.3f })
    {
        const auto note = guitarBlock (1, noteLength, sampleRate, level);
        input.insert (input.end(), note.getReadPointer (0), note.getReadPointer (0) + noteLength);
    }
    const std::vector<float> fullGain (input.size(), 1.0f);

    for (const auto* model : { "BOOST", "BOOST_PWR", "FLAT", "FLAT_PWR" })
        for (const auto delay : { 1.0f, 2.1768707f })
        {
            const auto weights = parsedModel (model);
            const auto expected = referenceNetwork (weights, input, fullGain, delay);
            const auto outputs = outputsOfEveryKernel (weights, input, fullGain, delay, [] (size_t) { return (size_t) 512; });
            const auto kernels = availableKernels();
            for (size_t k = 0; k < outputs.size(); ++k)
            {
                double fromNetwork = 0.0, fromPortable = 0.0;
                for (size_t i = 0; i < input.size(); ++i)
                {
                    fromNetwork = std::max (fromNetwork, std::abs (outputs[k][i] - expected[i]));
                    fromPortable = std::max (fromPortable, (double) std::abs (outputs[k][i] - outputs[0][i]));
                }
                EXPECT_LT (fromNetwork, 1.0e-5) << PreampNetworkKernel::getName (kernels[k]) << ", model " << model << ", delay " << delay;
                EXPECT_LT (fromPortable, 5.0e-6) << PreampNetworkKernel::getName (kernels[k]) << " against the portable kernel, model "
                                                 << model << ", delay " << delay;
            }
        }
}

TEST (PreampNetwork, HugeInputsSaturateTheGatesWithoutOverflow)
{
    // Gate sums far beyond the activations' range: every gate is 0 or 1 and
    // every tanh is -1 or 1 to float precision, and no kernel's arithmetic
    // may overflow into infinities or NaN on the way there.
    std::vector<float> input, gain;
    juce::Random random (7);
    for (int i = 0; i < 4000; ++i)
    {
        const auto scale = i < 1000 ? 1.0e3f : i < 2000 ? 1.0e6f : i < 3000 ? 3.0e37f : 0.0f;
        input.push_back (scale * (2.0f * random.nextFloat() - 1.0f));
        gain.push_back ((i / 250) % 2 == 0 ? 1.0f : 0.0f);
    }

    for (const auto* model : { "BOOST", "FLAT_PWR" })
    {
        const auto outputs = outputsOfEveryKernel (parsedModel (model), input, gain, 1.0f, [] (size_t) { return (size_t) 128; });
        const auto kernels = availableKernels();
        for (size_t k = 0; k < outputs.size(); ++k)
            for (size_t i = 0; i < input.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (outputs[k][i])) << PreampNetworkKernel::getName (kernels[k]) << ", model " << model << ", sample " << i;
                ASSERT_NEAR (outputs[k][i], outputs[0][i], 5.0e-6f) << PreampNetworkKernel::getName (kernels[k]) << ", model " << model << ", sample " << i;
            }
    }
}

TEST (PreampNetwork, TwoNetworksRunTogetherAsEachOneAlone)
{
    // The channels of a bank run together where the kernel can; the result
    // is each channel's own, to rounding, whatever the kernel.
    const auto weights = parsedModel ("BOOST");
    constexpr int length = 300;
    std::vector<float> left (length), right (length), leftGain (length, 0.6f), rightGain (length, 0.6f);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
        right[(size_t) i] = 0.3f * std::sin (0.011f * (float) i + 1.0f);
        leftGain[(size_t) i] = rightGain[(size_t) i] = 0.3f + 0.001f * (float) i;
    }

    for (auto kernel : availableKernels())
        for (const auto delay : { 1.0f, 1.0884354f, 2.1768707f })
        {
            PreampNetwork alone[2], together[2];
            TptHighPass aloneFilters[2], togetherFilters[2];
            for (auto* network : { &alone[0], &alone[1], &together[0], &together[1] })
            {
                network->setKernel (kernel);
                network->setWeights (weights);
                network->prepare (delay);
            }
            for (auto* filter : { &aloneFilters[0], &aloneFilters[1], &togetherFilters[0], &togetherFilters[1] })
                filter->setCutoff (48000.0, 10.0f);

            auto aloneLeft = left, aloneRight = right, togetherLeft = left, togetherRight = right;
            for (int start = 0; start < length; start += 100)
            {
                alone[0].processAddingAndFiltering (aloneLeft.data() + start, leftGain.data() + start, aloneLeft.data() + start, 100, aloneFilters[0]);
                alone[1].processAddingAndFiltering (aloneRight.data() + start, rightGain.data() + start, aloneRight.data() + start, 100, aloneFilters[1]);
                float* const samples[2] = { togetherLeft.data() + start, togetherRight.data() + start };
                const float* const gains[2] = { leftGain.data() + start, rightGain.data() + start };
                PreampNetwork::processPairAddingAndFiltering (together[0], together[1], samples, gains, 100,
                                                              togetherFilters[0], togetherFilters[1]);
            }

            for (int i = 0; i < length; ++i)
            {
                ASSERT_NEAR (togetherLeft[(size_t) i], aloneLeft[(size_t) i], 1.0e-6f) << PreampNetworkKernel::getName (kernel) << ", delay " << delay << ", sample " << i;
                ASSERT_NEAR (togetherRight[(size_t) i], aloneRight[(size_t) i], 1.0e-6f) << PreampNetworkKernel::getName (kernel) << ", delay " << delay << ", sample " << i;
            }
        }
}

TEST (PreampNetwork, FractionalDelayInterpolatesTheRecurrentState)
{
    const auto weights = parsedModel ("BOOST_PWR");
    std::vector<float> x, g;
    juce::Random random (42);
    for (int i = 0; i < 600; ++i)
    {
        x.push_back (0.5f * std::sin (0.07f * i) + 0.05f * (random.nextFloat() - 0.5f));
        g.push_back (0.3f + 0.4f * i / 600.0f);
    }

    // 44.1, 48, 88.2 (a whole delay of 2) and 96 kHz.
    for (const auto delay : { 1.0f, 1.0884354f, 2.0f, 2.1768707f })
    {
        const auto expected = referenceNetwork (weights, x, g, delay);
        for (auto kernel : availableKernels())
        {
            PreampNetwork network;
            network.setKernel (kernel);
            network.setWeights (weights);
            network.prepare (delay);
            double worst = 0.0;
            for (size_t i = 0; i < x.size(); ++i)
                worst = std::max (worst, std::abs (network.process (x[i], g[i]) - expected[i]));
            EXPECT_LT (worst, 1e-5) << PreampNetworkKernel::getName (kernel) << ", delay " << delay;
        }
    }
}

TEST (PreampRestingStates, ARestoredNetworkStaysAtRestOnSilence)
{
    // Whatever the sample-rate correction and the gain (also between the
    // table's steps), a restored network's output no longer moves on silence.
    PreampRestingStates resting;
    const auto weights = parsedModel ("BOOST_PWR");
    resting.settle (weights);
    ASSERT_TRUE (resting.isSettled());

    for (const auto delay : { 1.0f, 1.0884354f, 2.1768707f, 4.3537415f })
        for (const auto gain : { 0.0f, 0.37f, 0.505f, 1.0f })
        {
            PreampNetwork network;
            network.setWeights (weights);
            network.prepare (delay);
            resting.restore (network, gain);

            const auto first = network.process (0.0f, gain);
            float furthest = 0.0f;
            for (int i = 0; i < 4000; ++i)
                furthest = std::max (furthest, std::abs (network.process (0.0f, gain) - first));
            EXPECT_LT (furthest, 2.0e-5f) << "delay " << delay << ", gain " << gain;
        }

    // A cleared network, by contrast, moves a long way before it settles.
    PreampNetwork cleared;
    cleared.setWeights (weights);
    cleared.prepare (1.0884354f);
    const auto first = cleared.process (0.0f, 0.5f);
    float furthest = 0.0f;
    for (int i = 0; i < 4000; ++i)
        furthest = std::max (furthest, std::abs (cleared.process (0.0f, 0.5f) - first));
    EXPECT_GT (furthest, 0.05f);
}

TEST (NNModelBank, SampleRateCorrectionFollowsThePreparedRate)
{
    const struct { double sampleRate; float delay; } cases[] = {
        { 22050.0, 1.0f }, { 44100.0, 1.0f }, { 48000.0, 1.0884354f }, { 96000.0, 2.1768707f }, { 192000.0, 4.3537415f },
    };
    const auto text = modelText ("FLAT").toStdString();
    for (const auto& c : cases)
    {
        NNModelBank bank;
        bank.prepare (c.sampleRate, 256);
        ASSERT_TRUE (loadText (bank, text).wasOk());
        EXPECT_NEAR (bank.getSampleRateCorrection(), c.delay, 1e-6) << c.sampleRate;
        EXPECT_NEAR (bank.getNetwork (1).getDelaySamples(), c.delay, 1e-6) << c.sampleRate;
    }
}

TEST (NNModelBank, SilentBlocksPassUnchangedAndLeaveTheStateAlone)
{
    const auto weights = parsedModel ("FLAT");
    NNModelBank withSilence, without;
    for (auto* bank : { &withSilence, &without })
    {
        bank->prepare (48000.0, 256);
        bank->setGainTarget (0.2f);
        bank->loadModel (weights, nullptr, true);
    }

    auto first = guitarBlock (2, 256, 48000.0);
    auto firstCopy = first;
    withSilence.process (first);
    without.process (firstCopy);

    // The gain moves just before the silent blocks: a skipped block must not advance its ramp either.
    withSilence.setGainTarget (0.9f);
    without.setGainTarget (0.9f);
    for (const auto level : { 0.0f, 3.0e-7f })
    {
        juce::AudioBuffer<float> quiet (2, 256);
        quiet.clear();
        quiet.setSample (1, 100, level);
        const auto untouched = quiet;
        withSilence.process (quiet);
        expectSameSamples (quiet, untouched);
    }
    EXPECT_FLOAT_EQ (withSilence.getGainSmoother (0).getCurrentValue(), without.getGainSmoother (0).getCurrentValue());

    auto second = guitarBlock (2, 256, 48000.0);
    auto secondCopy = second;
    withSilence.process (second);
    without.process (secondCopy);
    expectSameSamples (second, secondCopy);
}

TEST (NNModelBank, OneChannelUsesOnlyTheFirstNetworkAndSmoother)
{
    NNModelBank bank;
    bank.prepare (44100.0, 128);
    bank.loadModel (parsedModel ("BOOST"), nullptr, true);
    bank.setGainTarget (1.0f);
    auto block = guitarBlock (1, 128, 44100.0);
    bank.process (block);
    EXPECT_GT (bank.getGainSmoother (0).getCurrentValue(), 0.0f);
    EXPECT_EQ (bank.getGainSmoother (1).getCurrentValue(), 0.0f);
}

TEST (PreampModelWeights, EveryModelReadsAsJucesJsonReaderReadsIt)
{
    // The model reader is not JUCE's: every weight must still come out as the
    // same float, so that the networks play exactly as they did.
    const auto flatten = [] (const juce::var& value, std::vector<float>& out, auto& self) -> void
    {
        if (const auto* array = value.getArray())
            for (const auto& element : *array)
                self (element, out, self);
        else
            out.push_back (static_cast<float> (static_cast<double> (value)));
    };

    for (const auto* name : { "BOOST_PWR", "FLAT_PWR", "BOOST", "FLAT" })
    {
        const auto model = juce::JSON::parse (modelText (name));
        std::vector<float> expected;
        for (const auto& layer : *model["layers"].getArray())
            flatten (layer["weights"], expected, flatten);

        const auto weights = parsedModel (name);
        std::vector<float> read (weights.inputKernel.begin(), weights.inputKernel.end());
        read.insert (read.end(), weights.recurrentKernel.begin(), weights.recurrentKernel.end());
        read.insert (read.end(), weights.bias.begin(), weights.bias.end());
        read.insert (read.end(), weights.denseKernel.begin(), weights.denseKernel.end());
        read.push_back (weights.denseBias);

        ASSERT_EQ (read.size(), expected.size()) << name;
        for (size_t i = 0; i < read.size(); ++i)
            ASSERT_EQ (std::memcmp (&read[i], &expected[i], sizeof (float)), 0) << name << " weight " << i;
    }
}

TEST (NNModelBank, RefusesAMalformedOrMismatchedModelAndKeepsThePreviousOne)
{
    const auto good = modelText ("FLAT");
    const auto lstm16 = good.replace ("[\r\n                null,\r\n                null,\r\n                32\r\n            ]",
                                      "[\r\n                null,\r\n                null,\r\n                16\r\n            ]");
    ASSERT_NE (lstm16, good) << "the shape entry was not found in the model text";
    auto oneGateMissing = juce::JSON::parse (good);
    oneGateMissing["layers"][0]["weights"][2].getArray()->removeLast();
    auto wrongInputs = juce::JSON::parse (good);
    wrongInputs["in_shape"].getArray()->set (2, 3);
    auto hugeInputs = juce::JSON::parse (good);
    hugeInputs["in_shape"].getArray()->set (2, 1.0e300);
    auto gruLayer = juce::JSON::parse (good);
    gruLayer["layers"][0].getDynamicObject()->setProperty ("type", "gru");
    auto tanhOutput = juce::JSON::parse (good);
    tanhOutput["layers"][1].getDynamicObject()->setProperty ("activation", "tanh");
    auto textInKernel = juce::JSON::parse (good);
    textInKernel["layers"][1]["weights"][0][5].getArray()->set (0, "x");
    auto oneLayer = juce::JSON::parse (good);
    oneLayer["layers"].getArray()->removeLast();

    const struct { const char* what; juce::String text; int type; int sizeIndex; } cases[] = {
        { "empty text", "", 0, 12 },
        { "not JSON", "{ \"in_shape\": [null, null, 2], ", 0, 12 },
        { "truncated file", good.substring (0, good.length() / 2), 0, 12 },
        { "16 units", lstm16, 0, 12 },
        { "missing bias entry", juce::JSON::toString (oneGateMissing), 0, 12 },
        { "three inputs", juce::JSON::toString (wrongInputs), 0, 12 },
        { "inputs beyond any integer", juce::JSON::toString (hugeInputs), 0, 12 },
        { "GRU layer", juce::JSON::toString (gruLayer), 0, 12 },
        { "activated output", juce::JSON::toString (tanhOutput), 0, 12 },
        { "text as weight", juce::JSON::toString (textInKernel), 0, 12 },
        { "one layer", juce::JSON::toString (oneLayer), 0, 12 },
        { "GRU asked for", good, 1, 12 },
        { "other size asked for", good, 0, 15 },
    };

    for (const auto& c : cases)
    {
        NNModelBank reference;
        reference.prepare (44100.0, 256);
        ASSERT_TRUE (loadText (reference, good.toStdString()).wasOk());

        NNModelBank bank;
        bank.prepare (44100.0, 256);
        ASSERT_TRUE (loadText (bank, good.toStdString()).wasOk());

        const auto text = c.text.toStdString();
        const auto result = bank.loadModel (text.data(), text.size(), c.type, c.sizeIndex, true);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Preamp model: ")) << c.what << ": " << result.getErrorMessage();
        EXPECT_FALSE (bank.isLoading()) << c.what;

        // The previous model plays on exactly as a bank that never saw the bad text.
        auto played = guitarBlock (2, 256, 44100.0);
        auto expected = played;
        bank.process (played);
        reference.process (expected);
        expectSameSamples (played, expected);
    }
}

TEST (NNModelBank, ProcessingAndSwappingPreparedWeightsDoNotAllocate)
{
    const auto flat = parsedModel ("FLAT");
    const auto boost = parsedModel ("BOOST");
    NNModelBank bank;
    bank.prepare (96000.0, 512);
    bank.loadModel (flat, nullptr, true);
    auto block = guitarBlock (2, 512, 96000.0);

    AllocationCounter::Scope scope;
    bank.process (block);
    bank.loadModel (boost, nullptr, true);
    bank.setGainTarget (0.7f);
    bank.process (block);
    EXPECT_EQ (scope.allocationsSince(), 0u);
}
