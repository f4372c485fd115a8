#pragma once

#include <memory>

/** The process-wide map between MIDI keys and their targets. */
class MidiMapManager
{
public:
    /** The one map of this process, alive while anyone holds it. */
    static std::shared_ptr<MidiMapManager> getSharedInstance();
};
