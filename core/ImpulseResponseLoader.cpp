/*
 * Reads impulse-response audio from file bytes in memory and fits it to the processing rate and
 * channel count. load runs read, which decodes at most two channels with JUCE's basic formats,
 * then prepare, which trims channels, puts a unit impulse in place of empty input, resamples when
 * the rates differ and then either normalises the energy or scales by the rate ratio. resample
 * uses upsample, four-point Lagrange weights from lagrangeWeight, when the rate rises, and JUCE's
 * ResamplingAudioSource otherwise. Every function is static and keeps no state.
 */
#include "ImpulseResponseLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <numeric>

ImpulseResponseLoader::Audio ImpulseResponseLoader::read (const void* data, size_t sizeInBytes)
{
    Audio audio;

    // Null or empty bytes give an Audio with no samples and a rate of 0, which load treats as
    // unreadable.
    if (data == nullptr || sizeInBytes == 0)
        return audio;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The stream only refers to the caller's bytes, so they must stay alive while the reader reads
    // them here.
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, sizeInBytes, false)));

    if (reader == nullptr)
        return audio;

    // Lengths beyond the int range are cut, since AudioBuffer counts samples in int.
    const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) std::numeric_limits<int>::max());

    // A mono file keeps one channel; a file of more than two channels keeps only its first two.
    audio.samples.setSize (juce::jlimit (1, 2, (int) reader->numChannels), length);
    reader->read (audio.samples.getArrayOfWritePointers(), audio.samples.getNumChannels(), 0, length);
    audio.sampleRate = reader->sampleRate;
    return audio;
}

juce::AudioBuffer<float> ImpulseResponseLoader::load (const void* data, size_t sizeInBytes, double targetRate, bool stereo,
                                                      bool normalise)
{
    const auto file = read (data, sizeInBytes);
    if (file.samples.getNumSamples() == 0)
        return {};

    return prepare (file.samples, file.sampleRate, targetRate, stereo, normalise);
}

juce::AudioBuffer<float> ImpulseResponseLoader::prepare (const juce::AudioBuffer<float>& response, double responseRate,
                                                         double targetRate, bool stereo, bool normalise)
{
    const auto numChannels = juce::jmin (response.getNumChannels(), stereo ? 2 : 1);
    // Sized at least 1 x 1 and cleared, so that the unit-impulse fallback below can be written
    // into it.
    juce::AudioBuffer<float> fitted (juce::jmax (1, numChannels), juce::jmax (1, response.getNumSamples()));
    fitted.clear();

    // With no usable channel or no samples the result is a single sample of 1, which passes the
    // signal unchanged.
    if (numChannels == 0 || response.getNumSamples() == 0)
    {
        fitted.setSize (1, 1);
        fitted.setSample (0, 0, 1.0f);
    }
    else
    {
        for (int channel = 0; channel < numChannels; ++channel)
            fitted.copyFrom (channel, 0, response, channel, 0, response.getNumSamples());
    }

    auto result = responseRate == targetRate ? fitted : resample (fitted, responseRate, targetRate);

    // Without normalising, a response taken to a higher rate is scaled down by the rate ratio: a
    // 44100 Hz response at 88200 Hz gets a gain of 0.5, as it then has about twice as many samples
    // summing into each output sample.
    if (normalise)
        ImpulseResponseLoader::normalise (result);
    else
        result.applyGain ((float) (responseRate / targetRate));

    return result;
}

void ImpulseResponseLoader::normalise (juce::AudioBuffer<float>& response) noexcept
{
    const auto numSamples = response.getNumSamples();
    // loudest ends as the largest per-channel sum of squares, so all channels get the same factor
    // and keep their balance.
    auto loudest = 0.0f;

    for (int channel = 0; channel < response.getNumChannels(); ++channel)
    {
        const auto* samples = response.getReadPointer (channel);
        loudest = juce::jmax (loudest, std::accumulate (samples, samples + numSamples, 0.0f,
                                                        [] (float sum, float sample) { return sum + sample * sample; }));
    }

    // Energies under 1e-8 are left as they are; otherwise the factor sets the energy to 1/64: an
    // energy of 4 gives 0.125 / 2 = 0.0625, and 4 x 0.0625^2 = 1/64.
    const auto factor = loudest < 1.0e-8f ? 1.0f : 0.125f / std::sqrt (loudest);

    for (int channel = 0; channel < response.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (response.getWritePointer (channel), factor, numSamples);
}

juce::AudioBuffer<float> ImpulseResponseLoader::resample (const juce::AudioBuffer<float>& response, double sourceRate,
                                                          double targetRate)
{
    // Equal rates would fall through to the ResamplingAudioSource path with a ratio of 1; prepare
    // never sends them here.
    if (targetRate > sourceRate)
        return upsample (response, sourceRate, targetRate);

    const auto factorReading = sourceRate / targetRate;

    // A copy, because MemoryAudioSource takes a non-const buffer.
    juce::AudioBuffer<float> original (response);
    juce::MemoryAudioSource memorySource (original, false);
    juce::ResamplingAudioSource resamplingSource (&memorySource, false, response.getNumChannels());

    // The ratio is source / target, so 1000 samples taken from 96000 Hz to 48000 Hz give 500, and
    // never fewer than one.
    const auto finalSize = juce::roundToInt (juce::jmax (1.0, response.getNumSamples() / factorReading));
    resamplingSource.setResamplingRatio (factorReading);
    // The block size given is the whole result, so the single getNextAudioBlock call below fills
    // it.
    resamplingSource.prepareToPlay (finalSize, sourceRate);

    juce::AudioBuffer<float> result (response.getNumChannels(), finalSize);
    resamplingSource.getNextAudioBlock ({ &result, 0, result.getNumSamples() });
    return result;
}

float ImpulseResponseLoader::lagrangeWeight (double distance) noexcept
{
    // The four-point Lagrange kernel: the weight of a sample `distance` source
    // samples away from the point being interpolated.
    const auto x = std::abs (distance);

    // Inside one sample the weight runs from 1 at distance 0 to 0 at distance 1; at 0.5 it is
    // 0.5625.
    if (x < 1.0)
        return (float) ((1.0 - x) * (1.0 + x) * (2.0 - x) / 2.0);

    // Between one and two samples the weight is negative, -0.0625 at 1.5, so the four weights at a
    // half-sample point sum to 2 x 0.5625 - 2 x 0.0625 = 1.
    if (x < 2.0)
        return (float) ((1.0 - x) * (2.0 - x) * (3.0 - x) / 6.0);

    return 0.0f;
}

juce::AudioBuffer<float> ImpulseResponseLoader::upsample (const juce::AudioBuffer<float>& response, double sourceRate,
                                                          double targetRate)
{
    // The response is read from upsampleLead source samples before its start,
    // so that every sample's interpolation kernel lies whole in the result: a
    // response that opens with a strong first sample (a direct sound) keeps its
    // level. Cut at the start, the kernel's first half would be lost and the
    // level fall by up to 3 dB at high rates.
    const auto step = sourceRate / targetRate;
    const auto length = response.getNumSamples();
    const auto kernelEnd = (double) (length - 1) + kernelRadius;
    // The result reaches the last sample's kernel end: 100 source samples at a step of 0.5 give
    // ceil ((99 + 2 + 2) / 0.5) = 206 samples.
    const auto finalSize = juce::jmax (1, (int) std::ceil ((kernelEnd + upsampleLead) / step));

    juce::AudioBuffer<float> result (response.getNumChannels(), finalSize);

    for (int channel = 0; channel < response.getNumChannels(); ++channel)
    {
        const auto* source = response.getReadPointer (channel);
        auto* destination = result.getWritePointer (channel);

        for (int i = 0; i < finalSize; ++i)
        {
            // Result sample i sits at source position i x step - upsampleLead, so sample 0 lies
            // two source samples before the response, and at a step of 0.5 the response starts
            // four result samples in.
            const auto position = (double) i * step - upsampleLead;
            // Only source samples within kernelRadius contribute, clipped to the response; taps
            // exactly two samples away get a weight of 0.
            const auto first = juce::jmax (0, (int) std::ceil (position - kernelRadius));
            const auto last = juce::jmin (length - 1, (int) std::floor (position + kernelRadius));

            auto sum = 0.0f;
            for (int k = first; k <= last; ++k)
                sum += source[k] * lagrangeWeight (position - (double) k);

            destination[i] = sum;
        }
    }
    return result;
}
