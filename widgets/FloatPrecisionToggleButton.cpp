/*
 * Right presses never reach juce::Button, so the toggle state does not change; the right release
 * runs onRightClick, and leaving runs onMouseExit after JUCE's own exit handling.
 */
#include "FloatPrecisionToggleButton.h"

void FloatPrecisionToggleButton::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::Button::mouseDown (e);
}

void FloatPrecisionToggleButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (auto callback = onRightClick)
            callback();
        return;
    }
    juce::Button::mouseUp (e);
}

void FloatPrecisionToggleButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    if (auto callback = onMouseExit)
        callback();
}
