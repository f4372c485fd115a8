#pragma once

/** Where the standalone engines find their embedded sounds (the metronome click
    and the studio room response). One place, so that every engine reads the
    resource table the same way. */
namespace EngineResources
{
    /** The bytes of the named embedded resource and their count, or null and 0
        when the table does not hold it. */
    const void* find (const char* resourceName, int& sizeInBytes);
}
