#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class Tuner;
class TunerWindow;
class VontraBackgroundVeil;

/** Connects the tuner window with the processor's tuner feed, the top bar's
    tuner button and the editor's veil: the feed runs only while the window
    shows, and the window's mute toggle mutes the processor's input. */
class TunerManager
{
public:
    TunerManager (std::function<void()> relayoutCallback, Tuner* tuner, TunerWindow* window,
                  juce::Button* tunerButton, VontraBackgroundVeil* veil);

    /** Switches the tuner feed off first, so a closed editor stops it. */
    virtual ~TunerManager();

    /** Installs the window's and the button's callbacks. */
    void setLambdas();

    /** The editor's pop-up layout, run whenever the window opens. */
    std::function<void()> relayout;

private:
    Tuner* tuner;
    TunerWindow* window;
    juce::Button* tunerButton;
    VontraBackgroundVeil* veil;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerManager)
};
