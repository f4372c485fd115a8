#pragma once

#include <juce_graphics/juce_graphics.h>

/** Drives the X display as a user's mouse does (XTest): moves the pointer and
    presses its buttons. Used to work a plug-in's window that lives in the
    plug-in's own copy of JUCE, out of reach of the host's components. */
class DesktopPointer
{
public:
    DesktopPointer();
    ~DesktopPointer();

    bool isOpen() const { return display != nullptr; }

    /** Moves to the screen point and presses and releases a button there
        (1 left, 3 right), then lets the server deliver the events. */
    void click (juce::Point<int> screenPosition, int button);
    void moveTo (juce::Point<int> screenPosition);

private:
    struct _XDisplay* display = nullptr;
};
