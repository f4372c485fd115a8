#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The parts of the program that read a file, a state blob or a stored value
    from outside, each fed one input at a time: by the fuzz test in the suite
    (a short, seeded run) and by libFuzzer in tools/fuzz (long runs). Each
    target keeps what it needs between inputs (a processor, a folder of its
    own under a temporary HOME) and checks, beside not crashing or hanging,
    that what failed the XML check changed nothing. */
class FuzzTarget
{
public:
    virtual ~FuzzTarget() = default;

    /** Feeds one input; empty when all went as it should, otherwise what went wrong. */
    virtual juce::String run (const void* data, size_t size) = 0;
};

namespace FuzzTargets
{
    /** "state-blob", "preset-file", "midi-map", "settings-file", "standalone-settings", "news-reply", "folder-listing", and
        "vst3-state" and "vst3-midi", which run through the built VST3 module. */
    juce::StringArray names();

    /** A new target of that name, or nullptr. */
    std::unique_ptr<FuzzTarget> create (const juce::String& name);
}
