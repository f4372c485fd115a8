#pragma once

#include <functional>
#include <juce_graphics/juce_graphics.h>

/** Keeps a static layer of a component's painting (large artwork scaled to
    the component) as pixels at the size it is shown, so that a repaint costs
    a copy instead of a rescale. The layer is painted afresh only when what it
    is painted from changes: the component's size, the exact rectangle, the
    artwork's pixels, its placement or shade, or the display's scale.

    The first paint after such a change draws directly; the pixels are kept
    from the second paint on. While a window is being resized every size is
    painted once, and keeping pixels for it would only add a copy.

    Kept for the component's whole bounds and drawn into a context that is only
    moved by whole pixels (the usual case), the result is exactly that of
    painting the layer directly; for a part of the component it may differ by
    one level here and there, as painting the component elsewhere does. */
class ArtworkLayerCache
{
public:
    /** What the layer is painted from; a change of any of these repaints it. */
    struct Source
    {
        /** Held, so that its pixels cannot go and others take their address. */
        juce::Image artwork;
        juce::Rectangle<float> area;
        int placement = 0;
        float shade = 0.0f;

        bool operator== (const Source& other) const noexcept
        {
            return artwork.getPixelData() == other.artwork.getPixelData() && area == other.area && placement == other.placement && shade == other.shade;
        }
        bool operator!= (const Source& other) const noexcept { return ! operator== (other); }
    };

    /** Draws the layer into bounds (in the component's coordinates): from the
        kept pixels when nothing changed, else with paintLayer, which paints
        in the context's own coordinates. */
    void draw (juce::Graphics& g, juce::Rectangle<int> bounds, const Source& source,
               const std::function<void (juce::Graphics&)>& paintLayer);

    /** Forgets the pixels (the next draws paint the layer afresh). */
    void clear();

    /** The kept pixels; invalid until the layer has been drawn twice alike. */
    const juce::Image& getPixels() const noexcept { return pixels; }

private:
    struct Drawing
    {
        juce::Rectangle<int> bounds;
        Source source;
        float scale = 1.0f;

        bool operator== (const Drawing& other) const noexcept
        {
            return bounds == other.bounds && source == other.source && scale == other.scale;
        }
    };

    void keep (const Drawing& drawing, const std::function<void (juce::Graphics&)>& paintLayer);

    juce::Image pixels;
    Drawing lastDrawing;
};
