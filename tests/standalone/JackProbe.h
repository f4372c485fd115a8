#pragma once

#include <juce_core/juce_core.h>

#include <jack/jack.h>

#include <atomic>
#include <vector>

/** A JACK client of the test: plays a sine into the ports it is connected to
    and records what arrives at its input. */
class JackProbe
{
public:
    static constexpr double sineFrequency = 375.0; // 128 samples per period at 48 kHz
    static constexpr float sineAmplitude = 0.25f;

    /** Connects to the named server, waiting up to timeoutMs for it to come up. */
    JackProbe (const juce::String& serverName, int timeoutMs);
    ~JackProbe();

    bool isConnectedToServer() const { return client != nullptr; }
    double getSampleRate() const;

    bool portExists (const juce::String& portName) const;
    juce::StringArray getConnections (const juce::String& portName) const;

    /** Connects the sine to the program's input port and its output port to the recorder. */
    bool connect (const juce::String& programInput, const juce::String& programOutput);

    /** Records numSamples from now on and returns them, or nothing after the time-out. */
    std::vector<float> record (int numSamples, int timeoutMs);

    /** Milliseconds the probe spends in each of its cycles (0: none), making the
        server late as a busy machine does. */
    std::atomic<int> cycleDelayMs { 0 };

private:
    static int process (jack_nframes_t numFrames, void* self);

    jack_client_t* client = nullptr;
    jack_port_t* sineOut = nullptr;
    jack_port_t* captureIn = nullptr;
    double phase = 0.0;

    std::vector<float> recording;
    std::atomic<int> recordedSamples { 0 };
    std::atomic<bool> recordingArmed { false };
};
