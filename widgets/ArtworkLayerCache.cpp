#include "ArtworkLayerCache.h"

void ArtworkLayerCache::draw (juce::Graphics& g, juce::Rectangle<int> bounds, const Source& source,
                              const std::function<void (juce::Graphics&)>& paintLayer)
{
    if (bounds.isEmpty())
        return;

    // A display scale (HiDPI) keeps the layer at the pixels it is shown with.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto size = (bounds.toFloat() * scale).getSmallestIntegerContainer();

    if (! pixels.isValid() || bounds != shownBounds || source != shownSource || scale != shownScale
        || pixels.getBounds() != size.withZeroOrigin())
    {
        pixels = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics layer (pixels);
        layer.addTransform (juce::AffineTransform::translation ((float) -bounds.getX(), (float) -bounds.getY())
                                .scaled (scale));
        paintLayer (layer);
        shownBounds = bounds;
        shownSource = source;
        shownScale = scale;
    }

    g.drawImageTransformed (pixels, juce::AffineTransform::scale (1.0f / scale)
                                        .translated ((float) bounds.getX(), (float) bounds.getY()));
}
