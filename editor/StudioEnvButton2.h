#pragma once

#include "TooltipConnection.h"
#include "VontraPngToggleButton.h"

/** The standalone program's studio-environment toggle ("studioEnv").
    Minimal form: the headphones image, no state colours. */
class StudioEnvButton2 : public VontraPngToggleButton,
                         public TooltipConnection
{
public:
    StudioEnvButton2();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioEnvButton2)
};
