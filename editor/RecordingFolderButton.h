#pragma once

#include "FloatPrecisionTextButton.h"
#include "TooltipConnection.h"

/** Opens the recordings folder. Minimal form: JUCE's text button drawing. */
class RecordingFolderButton : public FloatPrecisionTextButton,
                              public TooltipConnection
{
public:
    RecordingFolderButton() : FloatPrecisionTextButton ("open recording folder") {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingFolderButton)
};
