/*
 * Passes each mouse event to the base button first, then starts the tooltip countdown on entry and
 * cancels the tooltip on exit or press.
 */
#include "VontraDorvoTooltipButton.h"

void VontraDorvoTooltipButton::mouseEnter (const juce::MouseEvent& e)
{
    VontraDorvoTopButton::mouseEnter (e);
    startTooltipTimer();
}

void VontraDorvoTooltipButton::mouseExit (const juce::MouseEvent& e)
{
    VontraDorvoTopButton::mouseExit (e);
    stopTooltip();
}

void VontraDorvoTooltipButton::mouseDown (const juce::MouseEvent& e)
{
    VontraDorvoTopButton::mouseDown (e);
    stopTooltip();
}
