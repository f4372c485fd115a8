#include "SwitchedStage.h"

void SwitchedStage::prepare (const juce::dsp::ProcessSpec& spec, bool isOn)
{
    fade.prepare (spec, isOn);
    running = isOn;
}

void SwitchedStage::reset() noexcept
{
    fade.reset();
}
