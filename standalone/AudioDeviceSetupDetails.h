#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** What a device settings panel may change: the device manager and the
    channel limits the program asks for. */
struct AudioDeviceSetupDetails
{
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0, maxNumInputChannels = 0;
    int minNumOutputChannels = 0, maxNumOutputChannels = 0;
    bool useStereoPairs = false;
};
