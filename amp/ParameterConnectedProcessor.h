#pragma once

#include "ConnectedParameter.h"

#include <juce_dsp/juce_dsp.h>

/** The base of every amp stage. A stage looks up its parameters once, applies
    all of them when it is prepared, and re-applies only the changed ones at the
    start of each audio block, so coefficients never change while it processes.
    How a stage processes is its own (the chain calls each where it belongs):
    a stage's process, where it has one, does its work.

    Derived constructors call connectParameters() once their members exist. */
class ParameterConnectedProcessor
{
public:
    explicit ParameterConnectedProcessor (juce::AudioProcessorValueTreeState& tree) : parameters (&tree) {}
    virtual ~ParameterConnectedProcessor() = default;

    virtual void reset() {}

    virtual void prepareStage (const juce::dsp::ProcessSpec& spec) = 0;
    virtual void connectParameters() = 0;
    virtual void updateParameters() = 0;
    virtual void updateParametersIfChanged() = 0;

protected:
    void connect (ConnectedParameter& parameter, const juce::String& id) { parameter.connect (*parameters, id); }

    /** The atomic raw value of a parameter read without change tracking. */
    std::atomic<float>* getRawValue (const juce::String& id) const;

    juce::AudioProcessorValueTreeState* const parameters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterConnectedProcessor)
};
