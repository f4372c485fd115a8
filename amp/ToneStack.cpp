#include "ToneStack.h"

void ToneStack::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    lowFilter.process (context);
    midFilter.process (context);
    highFilter.process (context);
}

void ToneStack::reset()
{
    lowFilter.reset();
    midFilter.reset();
    highFilter.reset();
}
