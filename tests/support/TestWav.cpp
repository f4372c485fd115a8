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
