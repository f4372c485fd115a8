#pragma once

#include "ConnectedParameter.h"

#include <juce_dsp/juce_dsp.h>

/** The base of every amp stage. A stage looks up its parameters once, applies
    all of them when it is prepared, and re-applies only the changed ones at the
    start of each audio block, so coefficients never change while it processes.

    Derived constructors call connectParameters() once their members exist. */
class ParameterConnectedProcessor : public juce::dsp::ProcessorBase
{
public:
    explicit ParameterConnectedProcessor (juce::AudioProcessorValueTreeState& tree) : parameters (&tree) {}
    ~ParameterConnectedProcessor() override = default;

    /** Stages are prepared through prepareStage(). */
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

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
