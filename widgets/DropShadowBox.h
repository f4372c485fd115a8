#pragma once

#include <juce_graphics/juce_graphics.h>

/** The toolkit's boxed look (MIDI menu, pop-ups, tooltips): three soft shadow
    layers towards the lower right, then the body. */
struct DropShadowBox
{
    /** Paints into r; cornerSize 0 draws square corners. */
    static void paint (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour body, float cornerSize)
    {
        const auto e = 0.04f * r.getHeight();
        const auto w = r.getWidth() - 3.0f * e, h = r.getHeight() - 3.0f * e;

        g.setColour (juce::Colours::black.withAlpha (0.15f));
        for (const auto step : { 3.0f, 2.0f, 1.0f })
            fill (g, { r.getX() + step * e, r.getY() + step * e, w, h }, cornerSize);

        g.setColour (body);
        fill (g, { r.getX(), r.getY(), w, h }, cornerSize);
    }

private:
    static void fill (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize)
    {
        if (cornerSize > 0.0f)
            g.fillRoundedRectangle (r, cornerSize);
        else
            g.fillRect (r);
    }
};
