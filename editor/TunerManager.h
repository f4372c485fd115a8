#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class Tuner;
class TunerWindow;
class VontraBackgroundVeil;

/** Connects the tuner window with the processor's tuner feed, the top bar's
    tuner button and the veil. Minimal form: opens and closes the window and
    switches the feed with it. */
class TunerManager
{
public:
    TunerManager (std::function<void()> relayoutCallback, Tuner* tuner, TunerWindow* window,
                  juce::Button* tunerButton, VontraBackgroundVeil* veil);
    virtual ~TunerManager();

    void setLambdas();

    std::function<void()> relayout;

private:
    Tuner* tuner;
    TunerWindow* window;
    juce::Button* tunerButton;
    VontraBackgroundVeil* veil;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerManager)
};
