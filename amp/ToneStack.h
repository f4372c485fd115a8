#pragma once

#include "PerChannelFilter.h"

/** Three second-order filters in a row (low shelf, peak, high shelf) whose laws
    a derived class gives to the three tone knobs. */
class ToneStack : public juce::dsp::ProcessorBase
{
public:
    ToneStack() = default;
    ~ToneStack() override = default;

    /** The owner prepares the three filters itself. */
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    virtual void setLow (float) {}
    virtual void setMid (float) {}
    virtual void setHigh (float) {}

    PerChannelFilter lowFilter;
    PerChannelFilter midFilter;
    PerChannelFilter highFilter;

    float knobMinimum = 0.0f;
    float knobMaximum = 10.0f;
    double sampleRate = 0.0;

protected:
    /** The knob's position from 0 to 1. */
    float normalise (float knobValue) const noexcept { return (knobValue - knobMinimum) / (knobMaximum - knobMinimum); }

    bool canDesign() const noexcept { return PerChannelFilter::canDesignAt (sampleRate); }
    float limitCorner (float frequency) const noexcept { return PerChannelFilter::limitCorner (sampleRate, frequency); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneStack)
};
