#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Records the areas a window's components ask to repaint, as a window's peer
    collects them, on a top-level component that has no peer (headless tests
    and benchmarks). Install it while the component is visible; the component
    owns it and paints itself as before (a top-level component is painted by
    paintEntireComponent, which never uses it). */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** Installs a recorder on the component and returns it (owned by the component). */
    static RepaintRecorder& installOn (juce::Component& topLevel)
    {
        auto* recorder = new RepaintRecorder (topLevel);
        topLevel.setCachedComponentImage (recorder);
        return *recorder;
    }

    /** The areas asked for since the last take, within the component; forgets them. */
    juce::RectangleList<int> takeAreas()
    {
        auto taken = areas;
        taken.clipTo (owner.getLocalBounds());
        areas.clear();
        return taken;
    }

    /** Paints only the areas asked for since the last take into image (as a peer does); returns them. */
    juce::RectangleList<int> paintAskedAreas (juce::Image& image)
    {
        const auto taken = takeAreas();
        if (! taken.isEmpty())
        {
            juce::Graphics g (image);
            g.reduceClipRegion (taken);
            owner.paintEntireComponent (g, true);
        }
        return taken;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.add (owner.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return false; }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& topLevel) : owner (topLevel) {}

    juce::Component& owner;
    juce::RectangleList<int> areas;
};
