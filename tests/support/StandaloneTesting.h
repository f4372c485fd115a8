#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** What tests of the standalone program share: where its settings live, its
    parameters by ID, and waiting on the message loop for something to happen. */
namespace StandaloneTesting
{
    /** The options the program opens its settings file with (under the temporary HOME). */
    juce::PropertiesFile::Options settingsOptions();

    /** The processor's parameter with the given ID, or nullptr. */
    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

    /** Runs the message loop until the condition holds or the time-out ends (which
        only bounds a hang); returns whether it holds. */
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 2000);
}
