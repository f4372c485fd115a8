#include "ParameterChangePump.h"

#include "ParameterChangeRelay.h"

ParameterChangePump::~ParameterChangePump()
{
    stopTimer();
}

void ParameterChangePump::add (ParameterChangeRelay& relay)
{
    JUCE_ASSERT_MESSAGE_THREAD
    relays.addIfNotAlreadyThere (&relay);
    if (! isTimerRunning())
        startTimerHz (ticksPerSecond);
}

void ParameterChangePump::remove (ParameterChangeRelay& relay)
{
    JUCE_ASSERT_MESSAGE_THREAD
    relays.removeFirstMatchingValue (&relay);
    if (relays.isEmpty())
        stopTimer();
}

void ParameterChangePump::showPendingChanges()
{
    // A shown value runs the control's listeners, which may remove relays
    // (a section reconnecting its controls): the list is read afresh each step.
    for (int i = 0; i < relays.size(); ++i)
        relays.getUnchecked (i)->showPendingChange();
}
