#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"

#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace
{
    // A test that dies of a broken pipe says where: the signal alone names no
    // place (a host test died of one, once, in a run on a loaded machine).
    void reportBrokenPipe (int signalNumber)
    {
        static const char message[] = "SIGPIPE: a write to a closed pipe or socket, from:\n";
        [[maybe_unused]] const auto written = write (STDERR_FILENO, message, sizeof (message) - 1);
        void* frames[64];
        backtrace_symbols_fd (frames, backtrace (frames, 64), STDERR_FILENO);
        std::signal (signalNumber, SIG_DFL);
        std::raise (signalNumber);
    }

    void reportBrokenPipesWithTheirPlace()
    {
        void* frames[1];
        backtrace (frames, 1); // loads the unwinder now, not inside the handler
        std::signal (SIGPIPE, reportBrokenPipe);
    }
}

// Every test program runs with JUCE initialised as a GUI application would be,
// and with HOME pointing at a fresh folder, so that no test reads or writes the
// developer's own presets, MIDI map or settings.
int main (int argc, char** argv)
{
    AllocationCounter::install();
    reportBrokenPipesWithTheirPlace();
    ::testing::InitGoogleTest (&argc, argv);
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
