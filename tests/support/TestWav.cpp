#include "TestWav.h"

namespace TestWav
{
    juce::MemoryBlock makeBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
    {
        juce::MemoryBlock bytes;
        {
            juce::WavAudioFormat wav;
            auto* stream = new juce::MemoryOutputStream (bytes, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream, sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
            if (writer == nullptr)
            {
                delete stream;
                return {};
            }
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return bytes;
    }

    juce::MemoryBlock makeFlatBytes (float level, int numChannels, int numSamples, double sampleRate)
    {
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (audio.getWritePointer (channel), level, numSamples);
        return makeBytes (audio, sampleRate);
    }

    juce::MemoryBlock makeScalingResponseBytes (float leftGain, float rightGain, int numSamples, double sampleRate)
    {
        juce::AudioBuffer<float> response (2, numSamples);
        response.clear();
        response.setSample (0, 0, leftGain);
        response.setSample (1, 0, rightGain);
        return makeBytes (response, sampleRate);
    }

    Contents read (const juce::File& file)
    {
        Contents contents;
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return contents;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (bytes, true), true));
        if (reader == nullptr)
            return contents;

        contents.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        contents.audio.clear();
        reader->read (&contents.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        contents.sampleRate = reader->sampleRate;
        contents.bitsPerSample = (int) reader->bitsPerSample;
        contents.readOk = true;
        return contents;
    }
}
