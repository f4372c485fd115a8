#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Repaints the component on the message thread, as JUCE requires: at once
    when called there; from any other thread (an image-decoding task) the
    repaint is posted, and it does nothing if the component is gone by then. */
void repaintOnMessageThread (juce::Component& component);
