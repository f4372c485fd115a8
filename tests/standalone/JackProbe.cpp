#include "JackProbe.h"

#include "ProgramProcess.h"

#include <chrono>
#include <cmath>
#include <thread>

JackProbe::JackProbe (const juce::String& serverName, int timeoutMs)
{
    pollUntil ([&]
    {
        jack_status_t status {};
        client = jack_client_open ("kestrovan-probe",
                                   (jack_options_t) (JackNoStartServer | JackServerName),
                                   &status, serverName.toRawUTF8());
        return client != nullptr;
    }, timeoutMs);

    if (client == nullptr)
        return;

    sineOut = jack_port_register (client, "sine_out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    captureIn = jack_port_register (client, "capture_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, &JackProbe::process, this);
    jack_activate (client);
}

JackProbe::~JackProbe()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

double JackProbe::getSampleRate() const
{
    return client != nullptr ? (double) jack_get_sample_rate (client) : 0.0;
}

bool JackProbe::portExists (const juce::String& portName) const
{
    return client != nullptr && jack_port_by_name (client, portName.toRawUTF8()) != nullptr;
}

juce::StringArray JackProbe::getConnections (const juce::String& portName) const
{
    juce::StringArray result;

    if (client == nullptr)
        return result;

    if (auto* port = jack_port_by_name (client, portName.toRawUTF8()))
        if (auto** connections = jack_port_get_all_connections (client, port))
        {
            for (auto** name = connections; *name != nullptr; ++name)
                result.add (*name);

            jack_free (connections);
        }

    return result;
}

bool JackProbe::connect (const juce::String& programInput, const juce::String& programOutput)
{
    return client != nullptr
        && jack_connect (client, jack_port_name (sineOut), programInput.toRawUTF8()) == 0
        && jack_connect (client, programOutput.toRawUTF8(), jack_port_name (captureIn)) == 0;
}

std::vector<float> JackProbe::record (int numSamples, int timeoutMs)
{
    recordingArmed = false;
    recording.assign ((size_t) numSamples, 0.0f);
    recordedSamples = 0;
    recordingArmed = true;

    if (! pollUntil ([&] { return recordedSamples.load() >= numSamples; }, timeoutMs))
        return {};

    recordingArmed = false;
    return recording;
}

int JackProbe::process (jack_nframes_t numFrames, void* self)
{
    auto& probe = *static_cast<JackProbe*> (self);
    if (const auto delay = probe.cycleDelayMs.load(); delay > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (delay));
    auto* out = static_cast<float*> (jack_port_get_buffer (probe.sineOut, numFrames));
    auto* in = static_cast<const float*> (jack_port_get_buffer (probe.captureIn, numFrames));
    const auto increment = 2.0 * juce::MathConstants<double>::pi * sineFrequency / (double) jack_get_sample_rate (probe.client);

    for (jack_nframes_t i = 0; i < numFrames; ++i)
    {
        out[i] = sineAmplitude * (float) std::sin (probe.phase);
        probe.phase = std::fmod (probe.phase + increment, 2.0 * juce::MathConstants<double>::pi);
    }

    if (probe.recordingArmed)
    {
        const auto done = probe.recordedSamples.load();
        const auto count = juce::jmin ((int) numFrames, (int) probe.recording.size() - done);

        if (count > 0)
        {
            std::copy (in, in + count, probe.recording.begin() + done);
            probe.recordedSamples = done + count;
        }
    }

    return 0;
}
