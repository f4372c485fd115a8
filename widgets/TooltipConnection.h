#pragma once

#include <juce_events/juce_events.h>

class VontraTooltipPopup;

/** Gives a button its own delayed tooltip: the button starts the timer when
    the mouse enters and stops it when the mouse leaves or presses; each tick
    shows the registered pop-up. */
class TooltipConnection : public juce::Timer
{
public:
    static constexpr int tooltipDelayMs = 1000;

    void timerCallback() override;

    VontraTooltipPopup* tooltipPopup = nullptr;

protected:
    void startTooltipTimer() { startTimer (tooltipDelayMs); }
    void stopTooltip();
};
