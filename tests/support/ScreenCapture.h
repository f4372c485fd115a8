#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the X display shows in an area of the screen, whoever draws it: a
    plug-in's editor lives in a window of its own that the host's components
    cannot render. Invalid without a display. */
juce::Image captureScreen (juce::Rectangle<int> screenArea);

/** Puts a component's desktop window above every other window of the display:
    no window manager runs there to do it, and tests that run alongside may map
    windows of their own over it. What the raise uncovers is repainted once the
    component's messages run. */
void raiseAboveOtherWindows (juce::Component& window);
