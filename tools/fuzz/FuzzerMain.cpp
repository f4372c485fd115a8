// libFuzzer's entry points for the fuzz targets of tests/support/FuzzTargets:
// the target is named by KESTROVAN_FUZZ_TARGET. Built and run by run-fuzzers.sh.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/FuzzTargets.h"
#include "support/TemporaryHome.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<FuzzTarget> target;

    /** libFuzzer leaves by exit(), mid-run: this goes first, while JUCE's own
        statics still exist (they were made before it was registered). */
    void endRun()
    {
        target = nullptr;
        juceInitialiser = nullptr;
        home = nullptr;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto name = juce::SystemStats::getEnvironmentVariable ("KESTROVAN_FUZZ_TARGET", {});

    home = std::make_unique<TemporaryHome>();
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    target = FuzzTargets::create (name);
    std::atexit (endRun);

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
