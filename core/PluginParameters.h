#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The IDs and name constants of every parameter, the MIDI command targets and
    the fixed ID lists. Everything in the system names a parameter through these. */
namespace ParameterIds
{
    inline const juce::String inputGain          { "input-gain" };
    inline const juce::String outputGain         { "output-gain" };
    inline const juce::String gateThreshold      { "gate-threshold" };
    inline const juce::String inputTranspose     { "input-transpose" };
    inline const juce::String stompOn            { "stomp-on" };
    inline const juce::String powerAmpOn         { "power-amp-on" };
    inline const juce::String cabOn              { "cab-on" };
    inline const juce::String kestrovanBoost     { "kestrovan-boost" };
    inline const juce::String kestrovanLow       { "kestrovan-low" };
    inline const juce::String kestrovanMid       { "kestrovan-mid" };
    inline const juce::String kestrovanHigh      { "kestrovan-high" };
    inline const juce::String kestrovanVolume    { "kestrovan-volume" };
    inline const juce::String kestrovanGain      { "kestrovan-gain" };
    inline const juce::String powerAmpResonance  { "power-amp-resonance" };
    inline const juce::String powerAmpPresence   { "power-amp-presence" };
    inline const juce::String cabMix             { "cab-mix" };
    inline const juce::String monoInput          { "mono-input" };
    inline const juce::String studioEnv          { "studioEnv" };
    inline const juce::String tunerPitch         { "tunerPitch" };
}

namespace ParameterNames
{
    inline const juce::String inputGain          { "Input-Gain" };
    inline const juce::String outputGain         { "Output-Gain" };
    inline const juce::String gateThreshold      { "Gate-Threshold" };
    inline const juce::String inputTranspose     { "Input-Transpose" };
    inline const juce::String stompOn            { "Stomp:-On" };
    inline const juce::String powerAmpOn         { "Power-Amp:-On" };
    inline const juce::String cabOn              { "Cab:-On" };
    inline const juce::String kestrovanBoost     { "Kestrovan:-Boost" };
    inline const juce::String kestrovanLow       { "Kestrovan:-Low" };
    inline const juce::String kestrovanMid       { "Kestrovan:-Mid" };
    inline const juce::String kestrovanHigh      { "Kestrovan:-High" };
    inline const juce::String kestrovanVolume    { "Kestrovan:-Volume" };
    inline const juce::String kestrovanGain      { "Kestrovan:-Gain" };
    inline const juce::String powerAmpResonance  { "Power-Amp:-Resonance" };
    inline const juce::String powerAmpPresence   { "Power-Amp:-Presence" };
    inline const juce::String cabMix             { "Cab:-Mix" };
    inline const juce::String monoInput          { "Mono Input" };
    inline const juce::String studioEnv          { "Studio Environment" };
    inline const juce::String tunerPitch         { "Tuner Pitch" };
}

/** Targets of the MIDI map that are commands rather than parameters. */
namespace MidiCommands
{
    inline const juce::String setPresetPrefix      { "set_preset_" };
    inline const juce::String switchPresetNext     { "switch_preset_next" };
    inline const juce::String switchPresetPrevious { "switch_preset_previous" };
}

struct PluginParameters
{
    static inline const juce::StringArray mainParameterIds { ParameterIds::inputGain, ParameterIds::outputGain,
                                                             ParameterIds::gateThreshold, ParameterIds::inputTranspose,
                                                             ParameterIds::stompOn, ParameterIds::powerAmpOn,
                                                             ParameterIds::cabOn };

    static inline const juce::StringArray kestrovanParameterIds { ParameterIds::kestrovanBoost, ParameterIds::kestrovanLow,
                                                                  ParameterIds::kestrovanMid, ParameterIds::kestrovanHigh,
                                                                  ParameterIds::kestrovanVolume, ParameterIds::kestrovanGain };

    static inline const juce::StringArray powerAmpParameterIds { ParameterIds::powerAmpResonance,
                                                                 ParameterIds::powerAmpPresence };

    static inline const juce::StringArray cabParameterIds { ParameterIds::cabOn, ParameterIds::cabMix };

    /** The parameters that presets hold: the four lists in order (main, preamp,
        power amp, cabinet). "cab-on" appears twice, once from each list. */
    static juce::StringArray getJoinedParameterIds();

    /** The tree's layout. "studioEnv" exists only when the process runs as the
        standalone program at the moment the layout is built. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

    static void addFloatParameter (ParameterList& list, const juce::String& id, const juce::String& nameConstant,
                                   int versionHint, juce::NormalisableRange<float> range, float defaultValue);

    static void addBoolParameter (ParameterList& list, const juce::String& id, const juce::String& nameConstant,
                                  int versionHint, bool defaultValue);

    /** The name a host shows: the name constant with every "-" turned into " ". */
    static juce::String toShownName (const juce::String& nameConstant);

    static constexpr int versionHint = 1;
};
