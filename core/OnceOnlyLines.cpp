#include "OnceOnlyLines.h"

#include <mutex>
#include <set>

bool OnceOnlyLines::isNew (const juce::String& line)
{
    // Never released: scans may run while the process ends.
    static auto* const lock = new std::mutex();
    static auto* const printed = new std::set<juce::String>();

    const std::scoped_lock scope (*lock);
    return printed->insert (line).second;
}
