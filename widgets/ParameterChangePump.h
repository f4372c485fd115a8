#pragma once

#include <juce_events/juce_events.h>

class ParameterChangeRelay;

/** The message thread's pick-up of parameter changes made on other threads.
    One pump serves every relay of the process (it is shared through
    juce::SharedResourcePointer); 30 times a second it lets each relay show the
    change its parameter received since the last tick. Only the message thread
    touches it: registering, unregistering and ticking. */
class ParameterChangePump : private juce::Timer
{
public:
    static constexpr int ticksPerSecond = 30;

    ParameterChangePump() = default;
    ~ParameterChangePump() override;

    void add (ParameterChangeRelay& relay);
    void remove (ParameterChangeRelay& relay);

    /** One tick: every registered relay shows its pending change, if any. */
    void showPendingChanges();

private:
    void timerCallback() override { showPendingChanges(); }

    juce::Array<ParameterChangeRelay*> relays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangePump)
};
