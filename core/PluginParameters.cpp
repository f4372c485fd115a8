#include "PluginParameters.h"

juce::StringArray PluginParameters::getJoinedParameterIds()
{
    juce::StringArray ids;
    ids.addArray (mainParameterIds);
    ids.addArray (kestrovanParameterIds);
    ids.addArray (powerAmpParameterIds);
    ids.addArray (cabParameterIds);
    return ids;
}

juce::String PluginParameters::toShownName (const juce::String& nameConstant)
{
    return nameConstant.replaceCharacter ('-', ' ');
}

void PluginParameters::addFloatParameter (ParameterList& list, const juce::String& id, const juce::String& nameConstant,
                                          int hint, juce::NormalisableRange<float> range, float defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, hint },
                                                                 toShownName (nameConstant), range, defaultValue));
}

void PluginParameters::addBoolParameter (ParameterList& list, const juce::String& id, const juce::String& nameConstant,
                                         int hint, bool defaultValue)
{
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, hint },
                                                                toShownName (nameConstant), defaultValue));
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginParameters::createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;
    namespace id = ParameterIds;
    namespace name = ParameterNames;

    const Range gainRange { -12.0f, 12.0f, 0.1f };
    const Range knobRange { 0.0f, 10.0f, 0.1f };

    ParameterList list;
    addFloatParameter (list, id::inputGain, name::inputGain, versionHint, gainRange, 0.0f);
    addFloatParameter (list, id::outputGain, name::outputGain, versionHint, gainRange, 0.0f);
    addFloatParameter (list, id::gateThreshold, name::gateThreshold, versionHint, Range { -100.0f, 0.0f, 0.1f }, -100.0f);
    list.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id::inputTranspose, versionHint },
                                                               toShownName (name::inputTranspose), -12, 12, 0));
    addBoolParameter (list, id::stompOn, name::stompOn, versionHint, true);
    addBoolParameter (list, id::powerAmpOn, name::powerAmpOn, versionHint, true);
    addBoolParameter (list, id::cabOn, name::cabOn, versionHint, true);
    addBoolParameter (list, id::kestrovanBoost, name::kestrovanBoost, versionHint, false);
    addFloatParameter (list, id::kestrovanLow, name::kestrovanLow, versionHint, knobRange, 5.0f);
    addFloatParameter (list, id::kestrovanMid, name::kestrovanMid, versionHint, knobRange, 5.0f);
    addFloatParameter (list, id::kestrovanHigh, name::kestrovanHigh, versionHint, knobRange, 5.0f);
    addFloatParameter (list, id::kestrovanVolume, name::kestrovanVolume, versionHint, knobRange, 5.0f);
    addFloatParameter (list, id::kestrovanGain, name::kestrovanGain, versionHint, knobRange, 5.0f);
    addFloatParameter (list, id::powerAmpResonance, name::powerAmpResonance, versionHint, knobRange, 0.0f);
    addFloatParameter (list, id::powerAmpPresence, name::powerAmpPresence, versionHint, knobRange, 0.0f);
    addFloatParameter (list, id::cabMix, name::cabMix, versionHint, Range { 0.0f, 1.0f, 0.01f }, 0.5f);
    addBoolParameter (list, id::monoInput, name::monoInput, versionHint, true);

    if (juce::PluginHostType::jucePlugInClientCurrentWrapperType == juce::AudioProcessor::wrapperType_Standalone)
        addBoolParameter (list, id::studioEnv, name::studioEnv, versionHint, false);

    addFloatParameter (list, id::tunerPitch, name::tunerPitch, versionHint, Range { 370.0f, 520.0f, 1.0f }, 440.0f);

    return { list.begin(), list.end() };
}
