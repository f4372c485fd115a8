#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the X display shows in an area of the screen, whoever draws it: a
    plug-in's editor lives in a window of its own that the host's components
    cannot render. Invalid without a display. */
juce::Image captureScreen (juce::Rectangle<int> screenArea);
