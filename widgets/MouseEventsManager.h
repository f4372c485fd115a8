#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/** Two sets of mouse callbacks that a slider runs after its own handling: the
    MIDI set (filled by the section that opens the control's MIDI menu) and the
    pop-up set (filled by the value pop-up manager). */
class MouseEventsManager
{
public:
    struct CallbackSet
    {
        std::function<void()> onRightButtonUp = [] {};
        std::function<void()> onMouseDown = [] {};
        std::function<void()> onDoubleClick = [] {};
        std::function<void()> onMouseUp = [] {};
        std::function<void()> onDrag = [] {};
        std::function<void()> onExit = [] {};
        std::function<void()> onEnter = [] {};
    };

    CallbackSet midiCallbacks;
    CallbackSet popupCallbacks;

protected:
    /** The routing every toolkit slider shares: a right click never moves the
        value, it only reaches the right-button callbacks on release. */
    void routeMouseDown (juce::Slider&, const juce::MouseEvent&);
    void routeMouseDrag (juce::Slider&, const juce::MouseEvent&);
    void routeMouseUp (juce::Slider&, const juce::MouseEvent&);
    void routeDoubleClick (juce::Slider&, const juce::MouseEvent&, bool ignoreDefaultDoubleClick);
    void routeMouseEnter (juce::Slider&, const juce::MouseEvent&);
    void routeMouseExit (juce::Slider&, const juce::MouseEvent&);

private:
    template <typename Member>
    void runBoth (Member member)
    {
        // Copies, so that a callback replacing its own set does not destroy the running function.
        auto midi = midiCallbacks.*member;
        auto popup = popupCallbacks.*member;
        if (midi) midi();
        if (popup) popup();
    }
};
