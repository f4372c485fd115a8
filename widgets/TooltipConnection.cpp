/*
 * Ticks show the pop-up, and stopping halts the timer and hides it; both do nothing when there is
 * no pop-up.
 */
#include "TooltipConnection.h"

#include "VontraTooltipPopup.h"

void TooltipConnection::timerCallback()
{
    if (tooltipPopup != nullptr)
        tooltipPopup->setVisible (true);
}

void TooltipConnection::stopTooltip()
{
    stopTimer();
    if (tooltipPopup != nullptr)
        tooltipPopup->setVisible (false);
}
