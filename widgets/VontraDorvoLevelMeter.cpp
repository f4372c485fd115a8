/*
 * Smooths incoming linear levels into a position from 0 to 1 over -60 to 0 dB. It fills a slanted
 * six-point track and a marker of the same shape, grown to that position from the left or the
 * right. setLevel updates the position, the clip hold and the marker path. resized lays out both
 * paths. Both paths are offset by getFloatX and getFloatY.
 */
#include "VontraDorvoLevelMeter.h"

#include <cmath>

VontraDorvoLevelMeter::VontraDorvoLevelMeter (bool growsFromTheLeft)
    : growsFromLeft (growsFromTheLeft)
{
    trackPath.preallocateSpace (21);
    markerPath.preallocateSpace (21);
}

void VontraDorvoLevelMeter::setLevel (float level)
{
    // Changes below 1e-5 are ignored, so no path is rebuilt and no repaint happens.
    if (std::abs (level - shownLevel) < 0.00001f)
        return;

    // Rises at once, falls 5 % per update (about 13 dB a second at 30 updates).
    shownLevel = level > shownLevel ? level : 0.95f * shownLevel;

    // Example: level 0.1 gives -20 dB and position 0.667. Zero or tiny levels floor at -100 dB and
    // clamp to position 0.
    const auto decibels = shownLevel > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (shownLevel)) : -100.0f;
    position = juce::jlimit (0.0f, 1.0f, (decibels + 60.0f) / 60.0f);

    // Above 0.998, roughly -0.12 dB, the clip colour is held. The hold counts down by one on each
    // later update.
    if (position > 0.998f)
        clipHold = clipHoldUpdates;
    else if (clipHold > 0)
        --clipHold;

    // Path work is skipped until the meter has width; resized builds the paths once it does.
    if (getFloatWidth() >= 1.0f)
    {
        rebuildMarkerPath();
        repaint();
    }
}

void VontraDorvoLevelMeter::resized()
{
    if (getFloatWidth() < 1.0f)
        return;

    centreLine = 0.5f * getFloatHeight();
    slant = 0.2f * getFloatHeight();
    rebuildTrackPath();
    rebuildMarkerPath();
}

namespace
{
    // The first point starts the subpath, later points add lines, and the shape is closed.
    void setPolygon (juce::Path& path, juce::Point<float> offset, std::initializer_list<juce::Point<float>> points)
    {
        path.clear();
        bool first = true;
        for (auto point : points)
        {
            if (first)
                path.startNewSubPath (point + offset);
            else
                path.lineTo (point + offset);
            first = false;
        }
        path.closeSubPath();
    }
}

void VontraDorvoLevelMeter::rebuildTrackPath()
{
    const auto w = getFloatWidth(), h = getFloatHeight();
    const auto d = 0.3f * h, s = slant, c = centreLine;
    const juce::Point<float> offset { getFloatX(), getFloatY() };

    // Both shapes are inset by d=0.3h. The slanted corners are top-right and bottom-left when
    // growing from the left, and mirrored otherwise.
    if (growsFromLeft)
        setPolygon (trackPath, offset, { { d, d }, { w - s - d, d }, { w - d, c }, { w - d, h - d }, { s + d, h - d }, { d, c } });
    else
        setPolygon (trackPath, offset, { { s + d, d }, { w - d, d }, { w - d, c }, { w - s - d, h - d }, { d, h - d }, { d, c } });
}

void VontraDorvoLevelMeter::rebuildMarkerPath()
{
    const auto w = getFloatWidth(), h = getFloatHeight();
    const auto d = 0.3f * h, s = slant, c = centreLine;
    const auto length = w * position;
    // k shifts the centre-side points up or down, so the marker's ends lean against the track's
    // slant.
    const auto k = 0.04f * h;
    const juce::Point<float> offset { getFloatX(), getFloatY() };

    if (growsFromLeft)
        setPolygon (markerPath, offset, { { d, d }, { length - s - d, d }, { length - d, c + k }, { length - d, h - d }, { s + d, h - d }, { d, c - k } });
    else
        setPolygon (markerPath, offset, { { w - length + s + d, d }, { w - d, d }, { w - d, c - k }, { w - s - d, h - d }, { w - length + d, h - d }, { w - length + d, c + k } });
}

juce::Colour VontraDorvoLevelMeter::getMarkerFill() const
{
    // While the hold counts, the clip colour replaces the faded marker colour.
    if (clipHold > 0)
        return colours->get (93);
    // Fades in between -57 and -51 dB.
    return markerColour.withAlpha (juce::jlimit (0.0f, 1.0f, (position - 0.05f) * 10.0f));
}

void VontraDorvoLevelMeter::paint (juce::Graphics& g)
{
    g.setColour (trackColour);
    g.fillPath (trackPath);
    g.setColour (getMarkerFill());
    g.fillPath (markerPath);
}
