// libFuzzer's entry points for the fuzz targets of tests/support/FuzzTargets:
// the target is named by KESTROVAN_FUZZ_TARGET. Built and run by run-fuzzers.sh.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/FuzzTargets.h"
#include "support/TemporaryHome.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    // Made once and never destroyed: libFuzzer leaves by exit() at any moment,
    // when JUCE's own statics may already be gone. The temporary folders are
    // removed by run-fuzzers.sh.
    TemporaryHome* home = nullptr;
    juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;
    FuzzTarget* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto name = juce::SystemStats::getEnvironmentVariable ("KESTROVAN_FUZZ_TARGET", {});

    home = new TemporaryHome();
    juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    target = FuzzTargets::create (name).release();

    if (target == nullptr)
    {
        std::fprintf (stderr, "KESTROVAN_FUZZ_TARGET must be one of: %s\n",
                      FuzzTargets::names().joinIntoString (", ").toRawUTF8());
        std::exit (2);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto problem = target->run (data, size);
    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "%s\n", problem.toRawUTF8());
        std::abort();
    }

    return 0;
}
