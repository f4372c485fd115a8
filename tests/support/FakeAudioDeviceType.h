#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

/** A device the test drives by hand: it announces a chosen block size, and
    each call of deliver() is one device callback of any size, with every input
    channel holding the same constant. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    static constexpr int numChannels = 2;

    explicit FakeAudioDevice (int announcedBufferSize)
        : juce::AudioIODevice ("Fake Device", "Fake"), bufferSize (announcedBufferSize) {}

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
    int getDefaultBufferSize() override { return bufferSize; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double, int) override
    {
        activeInputs = inputs;
        activeOutputs = outputs;
        opened = true;
        return {};
    }

    void close() override { stop(); opened = false; }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);

        const juce::ScopedLock lock (callbackLock);
        callback = newCallback;
    }

    void stop() override
    {
        juce::AudioIODeviceCallback* previous = nullptr;
        {
            const juce::ScopedLock lock (callbackLock);
            std::swap (previous, callback);
        }

        if (previous != nullptr)
            previous->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** One device callback of numSamples; returns what the device would play. */
    juce::AudioBuffer<float> deliver (int numSamples, float inputValue)
    {
        juce::AudioBuffer<float> inputs (activeInputs.countNumberOfSetBits(), numSamples);
        for (int channel = 0; channel < inputs.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (inputs.getWritePointer (channel), inputValue, numSamples);

        juce::AudioBuffer<float> outputs (activeOutputs.countNumberOfSetBits(), numSamples);
        outputs.clear();

        const juce::ScopedLock lock (callbackLock);
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), inputs.getNumChannels(),
                                                        outputs.getArrayOfWritePointers(), outputs.getNumChannels(),
                                                        numSamples, {});
        return outputs;
    }

private:
    int bufferSize;
    bool opened = false;
    juce::BigInteger activeInputs, activeOutputs;
    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** The device type that offers one FakeAudioDevice, so that a device manager
    can open it like any other. */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType (int announcedBufferSize)
        : juce::AudioIODeviceType ("Fake"), bufferSize (announcedBufferSize) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Fake Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        lastCreated = new FakeAudioDevice (bufferSize);
        return lastCreated;
    }

    /** The device the manager opened last (owned by the manager). */
    FakeAudioDevice* lastCreated = nullptr;

private:
    int bufferSize;
};
