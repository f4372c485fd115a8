#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Processor.h"

/** Small helpers for tests that drive the state and preset code through a real processor. */
namespace PresetTestHelpers
{
    /** The plain (unnormalised) value of a parameter. */
    float plainValue (VontraLegacyUpdatedProcessor& processor, const juce::String& id);

    /** Sets a parameter to a plain value as a host would. */
    void setPlainValue (VontraLegacyUpdatedProcessor& processor, const juce::String& id, float value);

    /** The state the processor's manager writes, parsed back into XML. */
    std::unique_ptr<juce::XmlElement> stateXml (VontraLegacyUpdatedProcessor& processor, bool isHostState);

    /** A state blob holding the XML text, or any bytes in its place. */
    juce::MemoryBlock blobOf (const juce::String& xmlText);
    juce::MemoryBlock blobOf (const juce::MemoryBlock& text);
    juce::MemoryBlock blobOf (const juce::XmlElement& xml);

    /** The plain values of every parameter, by ID. */
    std::map<juce::String, float> allValues (VontraLegacyUpdatedProcessor& processor);

    /** Every file below the folder, with its content, to prove what a call wrote. */
    std::map<juce::String, std::string> snapshotFiles (const juce::File& folder);

    /** The user's presets folder under the current HOME. */
    juce::File presetsFolder();

    /** Runs the message loop until the condition holds; false when it has not after the time-out. */
    bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** Writes a preset file by hand, as a user copying presets into the folder would. */
    juce::File writePresetFile (const juce::String& fileName, const juce::XmlElement& state);
}
