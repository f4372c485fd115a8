#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"

// Every test program runs with JUCE initialised as a GUI application would be,
// and with HOME pointing at a fresh folder, so that no test reads or writes the
// developer's own presets, MIDI map or settings.
int main (int argc, char** argv)
{
    AllocationCounter::install();
    ::testing::InitGoogleTest (&argc, argv);
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
