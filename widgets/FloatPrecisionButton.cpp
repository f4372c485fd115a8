/*
 * Right-button presses skip JUCE's button handling, so they never arm or click the button; the
 * right release runs onRightClick, and leaving runs onMouseExit after JUCE's own exit handling.
 */
#include "FloatPrecisionButton.h"

template <typename JuceButton>
void FloatPrecisionButton<JuceButton>::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        juce::Button::mouseDown (e);
}

template <typename JuceButton>
void FloatPrecisionButton<JuceButton>::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // The callback is copied and runs only when it is not empty.
        if (auto callback = onRightClick)
            callback();
        return;
    }
    juce::Button::mouseUp (e);
}

template <typename JuceButton>
void FloatPrecisionButton<JuceButton>::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    if (auto callback = onMouseExit)
        callback();
}

// These explicit instantiations supply the bodies that the header's extern template declarations
// refer to.
template class FloatPrecisionButton<juce::TextButton>;
template class FloatPrecisionButton<juce::ToggleButton>;
