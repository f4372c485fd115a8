#include "ToneStack.h"

void ToneStack::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Low shelf, peak, high shelf, in one pass.
    if (! context.isBypassed)
        PerChannelFilter::processInSeries<3> ({ &lowFilter, &midFilter, &highFilter }, context.getOutputBlock());
}

void ToneStack::reset()
{
    lowFilter.reset();
    midFilter.reset();
    highFilter.reset();
}
