/*
 * Runs JUCE's slider handling first, then the matching callback of the MIDI set and then that of
 * the pop-up set. Right-button presses and drags are dropped entirely, and the right release
 * reaches only onRightButtonUp.
 */
#include "MouseEventsManager.h"

void MouseEventsManager::routeMouseDown (juce::Slider& slider, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    // The qualified call skips virtual dispatch, so the derived override that called this routing
    // is not entered again.
    slider.juce::Slider::mouseDown (e);
    runBoth (&CallbackSet::onMouseDown);
}

void MouseEventsManager::routeMouseDrag (juce::Slider& slider, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    slider.juce::Slider::mouseDrag (e);
    runBoth (&CallbackSet::onDrag);
}

void MouseEventsManager::routeMouseUp (juce::Slider& slider, const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        runBoth (&CallbackSet::onRightButtonUp);
        return;
    }
    slider.juce::Slider::mouseUp (e);
    runBoth (&CallbackSet::onMouseUp);
}

void MouseEventsManager::routeDoubleClick (juce::Slider& slider, const juce::MouseEvent& e, bool ignoreDefaultDoubleClick)
{
    // Skipped when the value pop-up owns the double-click; the callbacks run in both cases.
    if (! ignoreDefaultDoubleClick)
        slider.juce::Slider::mouseDoubleClick (e);
    runBoth (&CallbackSet::onDoubleClick);
}

void MouseEventsManager::routeMouseEnter (juce::Slider& slider, const juce::MouseEvent& e)
{
    slider.juce::Slider::mouseEnter (e);
    runBoth (&CallbackSet::onEnter);
}

void MouseEventsManager::routeMouseExit (juce::Slider& slider, const juce::MouseEvent& e)
{
    slider.juce::Slider::mouseExit (e);
    runBoth (&CallbackSet::onExit);
}
