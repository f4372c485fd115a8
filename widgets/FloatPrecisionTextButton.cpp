/*
 * Handles the right button as FloatPrecisionButton does: a right press skips JUCE's button, the
 * right release runs onRightClick, and leaving runs onMouseExit after JUCE's exit handling.
 */
#include "FloatPrecisionTextButton.h"

void FloatPrecisionTextButton::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::Button::mouseDown (e);
}

void FloatPrecisionTextButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (auto callback = onRightClick)
            callback();
        return;
    }
    juce::Button::mouseUp (e);
}

void FloatPrecisionTextButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    if (auto callback = onMouseExit)
        callback();
}
