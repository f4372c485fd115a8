#pragma once

#include "VontraLegacyUpdatedProcessor.h"

/** The Kestrovan product processor. */
class Processor : public VontraLegacyUpdatedProcessor
{
public:
    Processor();
    ~Processor() override;

    juce::AudioProcessorEditor* createEditor() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
