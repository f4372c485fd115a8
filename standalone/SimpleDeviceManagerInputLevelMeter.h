#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include "FloatPrecisionComponent.h"

/** The input level of the open audio device, drawn by the look-and-feel's
    level meter on a cube-root scale so that quiet signals still show. */
class SimpleDeviceManagerInputLevelMeter : public FloatPrecisionComponent,
                                           private juce::Timer
{
public:
    explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager&);
    ~SimpleDeviceManagerInputLevelMeter() override;

    void paint (juce::Graphics&) override;

    float getShownLevel() const noexcept { return level; }

    /** One poll of the device's level (the 20 Hz timer's work). */
    void timerCallback() override;

private:
    juce::AudioDeviceManager& deviceManager;
    juce::AudioDeviceManager::LevelMeter::Ptr levelGetter;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDeviceManagerInputLevelMeter)
};
