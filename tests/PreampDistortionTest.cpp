#include <gtest/gtest.h>

#include "PeakCompressor.h"
#include "VontraNNDistortionFullGain.h"
#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace
{
    /** Resource look-up over the committed model files, named as in the
        embedded resource table ("FLAT_json" is resources/models/FLAT.json).
        The library looks its models up from several threads at once. */
    const char* committedModel (const char* resourceName, int& numBytes)
    {
        static std::mutex lock;
        static std::map<std::string, juce::MemoryBlock> files;
        const std::lock_guard<std::mutex> guard (lock);
        auto name = juce::String (resourceName);
        if (! name.endsWith ("_json"))
            return nullptr;

        auto& data = files[resourceName];
        if (data.isEmpty())
            juce::File (KESTROVAN_SOURCE_DIR).getChildFile ("resources/models/" + name.dropLastCharacters (5) + ".json").loadFileAsData (data);

        numBytes = static_cast<int> (data.getSize());
        return numBytes > 0 ? static_cast<const char*> (data.getData()) : nullptr;
    }

    const char* noResources (const char*, int& numBytes)
    {
        numBytes = 0;
        return nullptr;
    }

    juce::AudioBuffer<float> strum (int numChannels, int numSamples, double sampleRate, int offset)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = (offset + i) / sampleRate;
                double sum = 0.0;
                for (const auto f : { 82.4, 123.5, 164.8, 207.7 })
                    sum += std::sin (2 * juce::MathConstants<double>::pi * f * t);
                buffer.setSample (channel, i, static_cast<float> (0.15 * sum * std::exp (-1.5 * t)));
            }
        return buffer;
    }

    double rmsDb (const juce::AudioBuffer<float>& buffer)
    {
        double sum = 0.0;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                sum += juce::square ((double) buffer.getSample (channel, i));
        return 10.0 * std::log10 (sum / (buffer.getNumChannels() * buffer.getNumSamples()) + 1e-30);
    }
}

TEST (PreampDistortion, FindsTheFourModelsInTheEmbeddedResourceTable)
{
    VontraNNDistortionFullGain distortion;
    for (auto model : { PreampModelLibrary::Model::boostPowerAmp, PreampModelLibrary::Model::flatPowerAmp,
                        PreampModelLibrary::Model::boost, PreampModelLibrary::Model::flat })
    {
        const auto result = distortion.getModelLibrary().getLoadResult (model);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    }
}

TEST (PreampDistortion, EveryModelLoadsAndPlaysAtCommonSampleRates)
{
    VontraNNDistortionFullGain distortion (committedModel);
    for (auto model : { PreampModelLibrary::Model::boostPowerAmp, PreampModelLibrary::Model::flatPowerAmp,
                        PreampModelLibrary::Model::boost, PreampModelLibrary::Model::flat })
        ASSERT_TRUE (distortion.getModelLibrary().getLoadResult (model).wasOk())
            << distortion.getModelLibrary().getLoadResult (model).getErrorMessage();

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto boost : { false, true })
            for (const auto powerAmp : { false, true })
            {
                const auto what = "at " + std::to_string ((int) sampleRate) + " Hz, boost " + std::to_string (boost)
                                  + ", power amp " + std::to_string (powerAmp);
                constexpr int blockSize = 256;
                distortion.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
                ASSERT_TRUE (distortion.selectModel (boost, powerAmp, true).wasOk()) << what;
                distortion.setGain (6.0f);

                double loudest = -300.0;
                for (int offset = 0; offset < (int) sampleRate / 2; offset += blockSize)
                {
                    auto block = strum (2, blockSize, sampleRate, offset);
                    distortion.process (block);
                    ASSERT_TRUE (allFinite (block)) << what;
                    loudest = std::max (loudest, rmsDb (block));
                }
                EXPECT_GT (loudest, -30.0) << what;
                EXPECT_LT (loudest, 0.0) << what;

                // A second of silence after the strum comes out silent.
                juce::AudioBuffer<float> silence (2, blockSize);
                for (int i = 0; i < (int) sampleRate; i += blockSize)
                {
                    silence.clear();
                    distortion.process (silence);
                }
                EXPECT_LT (rmsDb (silence), -90.0) << what;
            }
}

TEST (PreampDistortion, ASwitchChangeCrossfadesOverTenMillisecondsFromTheOldModelWhateverTheBlockSize)
{
    constexpr double rate = 44100.0;
    const auto fadeLength = (int) std::lround (VontraNNDistortionFullGain::crossfadeSeconds * rate);
    for (const auto blockSize : { 16, 128, 1024 })
    {
        VontraNNDistortionFullGain switching (committedModel), stayingFlat (committedModel);
        for (auto* d : { &switching, &stayingFlat })
        {
            d->prepare ({ rate, (juce::uint32) blockSize, 2 });
            d->setGain (5.0f);
            d->selectModel (false, false, true);
        }

        int position = 0;
        auto playBlock = [&] (bool compare)
        {
            auto block = strum (2, blockSize, rate, position);
            auto flat = block;
            switching.process (block);
            stayingFlat.process (flat);
            position += blockSize;
            return compare ? std::abs (block.getSample (0, 0) - flat.getSample (0, 0)) : 0.0f;
        };
        playBlock (false);

        // Boost on: the new model goes into the other bank, which fades in
        // from the old model's sound over 10 ms.
        const auto before = switching.getActiveBank();
        ASSERT_TRUE (switching.selectModel (true, false, false).wasOk());
        EXPECT_NE (switching.getActiveBank(), before);
        EXPECT_TRUE (switching.isCrossfading());
        EXPECT_FLOAT_EQ (switching.getOutputGainDb (switching.getActiveBank()), -4.0f);
        EXPECT_LT (playBlock (true), 1.0e-4f) << "block " << blockSize;

        // Boost off again during the fade: it waits for the fade's end.
        if (blockSize < fadeLength)
        {
            ASSERT_TRUE (switching.selectModel (false, false, false).wasOk());
            EXPECT_NE (switching.getActiveBank(), before) << "block " << blockSize;
        }

        for (int done = blockSize; done < fadeLength; done += blockSize)
        {
            EXPECT_TRUE (switching.isCrossfading()) << "block " << blockSize << ", " << done << " samples into the fade";
            playBlock (false);
        }

        if (blockSize < fadeLength)
        {
            EXPECT_EQ (switching.getActiveBank(), before) << "block " << blockSize;
            EXPECT_TRUE (switching.isCrossfading()) << "block " << blockSize;
        }
        else
            EXPECT_FALSE (switching.isCrossfading()) << "block " << blockSize;
    }
}

TEST (PreampDistortion, MissingModelsLeaveTheSignalUnprocessedWithAClearError)
{
    VontraNNDistortionFullGain distortion (noResources);
    distortion.prepare ({ 44100.0, 64, 1 });
    const auto result = distortion.selectModel (true, true, true);
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("BOOST_PWR_json")) << result.getErrorMessage();

    auto block = strum (1, 64, 44100.0, 0);
    distortion.process (block);
    EXPECT_TRUE (allFinite (block));
}

TEST (PreampDistortion, SwitchingModelsOnTheAudioThreadDoesNotAllocate)
{
    VontraNNDistortionFullGain distortion (committedModel);
    distortion.prepare ({ 48000.0, 512, 2 });
    distortion.selectModel (false, false, true);
    auto block = strum (2, 512, 48000.0, 0);

    AllocationCounter::Scope scope;
    distortion.process (block);
    distortion.selectModel (true, true, false);
    distortion.setGain (9.0f);
    distortion.process (block);
    distortion.process (block);
    EXPECT_EQ (scope.allocationsSince(), 0u);
}

TEST (PeakCompressor, MatchesJucesCompressor)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        juce::dsp::Compressor<float> juces;
        PeakCompressor ours;
        juces.prepare ({ rate, 256, 2 });
        ours.prepare ({ rate, 256, 2 });
        juces.setThreshold (-3.0f);
        juces.setRatio (100.0f);
        juces.setAttack (10.0f);
        juces.setRelease (150.0f);
        ours.setThreshold (-3.0f);
        ours.setRatio (100.0f);
        ours.setAttack (10.0f);
        ours.setRelease (150.0f);

        // Quiet and loud stretches on two channels, so both attack and release work.
        juce::Random random (4);
        for (int block = 0; block < 20; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (channel, i, (block % 4 == 1 ? 1.6f : 0.2f) * (random.nextFloat() * 2.0f - 1.0f));

            juce::AudioBuffer<float> expected (buffer);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    expected.setSample (channel, i, juces.processSample (channel, expected.getSample (channel, i)));
            for (int channel = 0; channel < 2; ++channel)
                ours.process (channel, buffer.getWritePointer (channel), 256);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    ASSERT_NEAR (buffer.getSample (channel, i), expected.getSample (channel, i), 1.0e-7f * std::abs (expected.getSample (channel, i)) + 1.0e-12f)
                        << rate << " Hz, block " << block << ", channel " << channel << ", sample " << i;
        }
    }
}
