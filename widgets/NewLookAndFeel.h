#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "Colors.h"
#include "Fonts.h"

/** The editor's look-and-feel: JUCE's fourth generation with a rounded
    right-angle mark in the resizer corner. */
class NewLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NewLookAndFeel() = default;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    /** The corner mark for a resizer of the given size. */
    static juce::Path makeCornerResizerPath (float width, float height);

private:
    std::shared_ptr<Colors> productColours = Colors::getSharedInstance();
    std::shared_ptr<Fonts> productFonts = Fonts::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewLookAndFeel)
};
