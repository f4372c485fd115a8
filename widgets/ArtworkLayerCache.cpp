#include "ArtworkLayerCache.h"

void ArtworkLayerCache::draw (juce::Graphics& g, juce::Rectangle<int> bounds, const Source& source,
                              const std::function<void (juce::Graphics&)>& paintLayer)
{
    // A repaint elsewhere neither paints nor counts as a paint.
    if (bounds.isEmpty() || ! g.clipRegionIntersects (bounds))
        return;

    // A display scale (HiDPI) keeps the layer at the pixels it is shown with.
    const Drawing drawing { bounds, source, g.getInternalContext().getPhysicalPixelScaleFactor() };

    if (! (drawing == lastDrawing))
    {
        pixels = {};
        lastDrawing = drawing;
        juce::Graphics::ScopedSaveState state (g);
        paintLayer (g);
        return;
    }

    if (! pixels.isValid())
        keep (drawing, paintLayer);

    if (drawing.scale != 1.0f)
    {
        g.drawImageTransformed (pixels, juce::AffineTransform::scale (1.0f / drawing.scale)
                                            .translated ((float) bounds.getX(), (float) bounds.getY()));
        return;
    }

    // Only the part being repainted: the renderer then clips a small rectangle, not the whole layer.
    const auto repainted = g.getClipBounds().getIntersection (bounds);
    g.drawImageAt (pixels.getClippedImage (repainted - bounds.getPosition()), repainted.getX(), repainted.getY());
}

void ArtworkLayerCache::keep (const Drawing& drawing, const std::function<void (juce::Graphics&)>& paintLayer)
{
    const auto size = (drawing.bounds.toFloat() * drawing.scale).getSmallestIntegerContainer();
    pixels = juce::Image (juce::Image::ARGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), true);
    juce::Graphics layer (pixels);
    layer.addTransform (juce::AffineTransform::translation ((float) -drawing.bounds.getX(), (float) -drawing.bounds.getY())
                            .scaled (drawing.scale));
    paintLayer (layer);
}

void ArtworkLayerCache::clear()
{
    pixels = {};
    lastDrawing = {};
}
