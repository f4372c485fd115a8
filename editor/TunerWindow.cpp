/*
 * Turns detector frequencies into a note name, a deviation from the nearest semitone and a silent
 * state, and draws them as a dial, a needle, a coloured hexagon and a sharp or flat chevron.
 * showPitch and countMiss are called from outside for each result or silent tick; they update the
 * shared state (noteName, deviation, centsPosition, silent) and request a repaint. layoutContent
 * rebuilds every path and size from the window's bounds, so the paths stay empty until it has run.
 * paintContent and the public getters only read that state. The reference pitch follows the
 * fine-tune slider, which is bound to the tunerPitch parameter.
 */
#include "TunerWindow.h"

#include <cmath>
#include "PluginParameters.h"

namespace
{
    /** The hexagons' first vertex, clockwise from twelve o'clock: a flat top and bottom. */
    constexpr float hexagonStartAngle = 0.5183628f;
    constexpr float pi = juce::MathConstants<float>::pi;

    /** The note index of a semitone offset from the reference A: E is 0. */
    constexpr int semitonesFromEToA = 41;
}

TunerWindow::TunerWindow (juce::AudioProcessorValueTreeState& parameterTree)
    : VontraPopupWindow ("tuner window"), parameters (parameterTree)
{
    // With snapping off, a click on the slider does not jump the reference pitch; only a drag
    // changes it.
    fineTuneSlider.setSliderSnapsToMousePosition (false);
    // 500 pixels of drag cover the whole 370 .. 520 Hz range.
    fineTuneSlider.setMouseDragSensitivity (500);

    // Reserves path storage up front, so the rebuilds in layoutContent need fewer reallocations.
    dialPath.preallocateSpace (20);
    markPath.preallocateSpace (20);
    indicatorPath.preallocateSpace (38);
    sharpChevronPath.preallocateSpace (32);
    flatChevronPath.preallocateSpace (32);

    // The six level colours are consecutive palette entries from 104 upwards; getIndicatorColour
    // uses entry 0 for |centsPosition| 0 and entry 5 for 5.
    for (size_t i = 0; i < tunerLevelColours.size(); ++i)
        tunerLevelColours[i] = colours->get (104 + (int) i);

    addAndMakeVisible (muteButton);
    addAndMakeVisible (fineTuneSlider);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (leftLabel);
    addAndMakeVisible (rightLabel);

    titleLabel.setColour (juce::Label::textColourId, colours->get (95));
    leftLabel.setColour (juce::Label::textColourId, colours->get (96));
    rightLabel.setColour (juce::Label::textColourId, colours->get (96));

    // Binds the slider to the tunerPitch parameter, so the slider shows the parameter's value and
    // the user's drags change it.
    fineTuneAttachment = std::make_unique<ParameterSliderAttachment> (
        parameters, ParameterIds::tunerPitch, fineTuneSlider);
    // Keeps referenceFrequency in step with the slider, so the next showPitch measures against the
    // new reference.
    fineTuneSlider.onValueChange = [this] { referenceFrequency = (float) fineTuneSlider.getValue(); };
    muteButton.onClick = [this] { onMuteChanged (muteButton.getToggleState()); };

    // Reads the slider once here, so the reference is correct before any value change fires
    // onValueChange.
    referenceFrequency = (float) fineTuneSlider.getValue();
}

TunerWindow::~TunerWindow() = default;

void TunerWindow::showPitch (float frequency)
{
    // A frequency of zero or less counts as a miss, the same as a silent tick, and the display
    // stays as it is until the miss limit is reached.
    if (frequency <= 0.0f)
    {
        countMiss();
        return;
    }

    silent = false;
    missCount = 0;

    // Semitones from the reference. For example, with a 440 Hz reference, 445 Hz gives 12 *
    // log2(1.01136) = 0.196, so nearest is 0 and deviation is 0.196.
    const auto semitones = 12.0f * std::log2 (frequency / referenceFrequency);
    const auto nearest = std::round (semitones); // halves away from zero
    deviation = semitones - nearest;

    // The offset of 41 maps the reference A to index 5, which is "A" in tunerNoteNames; one
    // semitone up gives 42 % 12 = 6, "A#". C++ % keeps the sign, so a nearest of -42 or below
    // gives a negative index.
    const auto index = ((int) nearest + semitonesFromEToA) % 12;
    if (index < 0)
        return; // far below the lowest string: keep what is shown

    noteName = tunerNoteNames[(size_t) index];
    // deviation lies within ±0.5 semitone, so centsPosition runs from -5 to 5; the 0.196 example
    // gives round(1.96) = 2.
    centsPosition = (int) std::round (10.0f * deviation);
    repaint();
}

void TunerWindow::countMiss()
{
    if (silent)
        return;

    // Only consecutive misses count, because showPitch resets missCount. After 15 misses the
    // window goes silent, shows "-", and stops counting until the next pitch arrives.
    if (++missCount >= missesUntilSilent)
    {
        missCount = 0;
        silent = true;
        noteName = "-";
        repaint();
    }
}

juce::Path TunerWindow::makeHexagon (juce::Point<float> centre, float radius)
{
    juce::Path hexagon;
    hexagon.addPolygon (centre, 6, radius, hexagonStartAngle);
    return hexagon;
}

void TunerWindow::makeChevron (juce::Path& path, juce::Point<float> tip, float armLength, float angle1,
                               float angle2, float thickness)
{
    // Each arm ends armLength from the tip in direction angle. Because y grows downwards, a
    // negative angle points up.
    const auto arm = [&] (float angle) { return tip + juce::Point<float> (std::cos (angle), std::sin (angle)) * armLength; };
    const auto a1 = arm (angle1), a2 = arm (angle2);
    const juce::Point<float> offset (thickness, 0.0f);

    // The outline runs from the outer arm ends in to the tip, then back along copies shifted by
    // thickness, which closes a chevron whose stroke is thickness wide horizontally.
    path.clear();
    path.startNewSubPath (a1 + offset);
    path.lineTo (a1);
    path.lineTo (tip);
    path.lineTo (a2);
    path.lineTo (a2 + offset);
    path.lineTo (tip + offset);
    path.closeSubPath();
}

void TunerWindow::layoutContent()
{
    // Vertical positions and sizes are fractions of the height h; horizontal centres are fractions
    // of the width w.
    const auto area = getLocalFloatBounds();
    const auto x0 = area.getX(), y0 = area.getY();
    const auto w = area.getWidth(), h = area.getHeight();
    const auto cx = x0 + 0.5f * w;
    const auto at = [&] (float fx, float fy) { return juce::Point<float> (x0 + fx * w, y0 + fy * h); };

    titleLabel.placeCentred (cx, y0 + 0.145f * h, 0.72f * h, 0.09f * h, fonts->get (13));

    const auto centsLine = 0.038f * h;
    // The two cents labels are centred at 20% and 80% of the width, on the needle's row.
    for (auto [label, fx] : { std::pair { &leftLabel, 0.2f }, std::pair { &rightLabel, 0.8f } })
    {
        const auto centre = at (fx, 0.37f);
        label->setFloatBounds (centre.x - 4.0f * centsLine, centre.y - 1.1f * centsLine, 8.0f * centsLine, 2.2f * centsLine);
        label->setFont (fonts->get (14).withHeight (centsLine));
        // Two lines in a box 2.2 lines high: no border may squeeze out the second.
        label->setBorderSize ({});
    }

    const auto controlHeight = 0.088f * h, controlWidth = 2.7f * controlHeight;
    const auto slider = at (0.29f, 0.86f), mute = at (0.71f, 0.86f);
    fineTuneSlider.setFloatBounds (slider.x - 0.5f * controlWidth, slider.y - 0.5f * controlHeight, controlWidth, controlHeight);
    muteButton.setFloatBounds (mute.x - 0.5f * controlWidth, mute.y - 0.5f * controlHeight, controlWidth, controlHeight);

    const auto indicatorCentre = at (0.5f, 0.64f);
    const auto radius = 0.195f * h;
    indicatorPath = makeHexagon (indicatorCentre, radius);

    const auto dialColour = colours->get (96);
    // The dial colour fades from opaque at 60% of the height to transparent at 80%, so the big
    // hexagon's stroke dies out towards the bottom.
    dialGradient = juce::ColourGradient (dialColour, cx, y0 + 0.6f * h, dialColour.withAlpha (0.0f), cx, y0 + 0.8f * h, false);

    needleY = y0 + 0.332f * h;
    strokeThickness = 0.01f * h;
    dialStroke = juce::PathStrokeType (strokeThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    dialPath = makeHexagon (at (0.5f, 0.99f), 0.75f * h);

    // The triangle's apex starts just below the dial line at needleY and hangs down from the
    // centre as a fixed mark.
    const auto markTop = needleY + 0.5f * strokeThickness;
    const auto markSize = 0.078f * h;
    markPath.clear();
    markPath.addTriangle (cx, markTop, cx - 0.5f * markSize, markTop + markSize, cx + 0.5f * markSize, markTop + markSize);

    const auto armLength = 0.55f * radius, thickness = 0.3f * radius;
    // The sharp chevron sits left of the hexagon with its arms to the right, so it points left;
    // the negative thickness thickens it leftwards. The flat chevron mirrors it on the right.
    makeChevron (sharpChevronPath, { cx - 1.18f * radius, indicatorCentre.y }, armLength, -0.33f * pi, 0.33f * pi, -thickness);
    makeChevron (flatChevronPath, { cx + 1.18f * radius, indicatorCentre.y }, armLength, 1.33f * pi, 0.67f * pi, thickness);
}

juce::Colour TunerWindow::getIndicatorColour() const
{
    if (silent)
        return colours->get (96);
    // The colour depends on the distance only: centsPosition -3 and 3 both pick entry 3. jlimit
    // keeps the index within the six entries.
    return tunerLevelColours[(size_t) juce::jlimit (0, 5, std::abs (centsPosition))];
}

bool TunerWindow::showsSharpChevron() const
{
    // A chevron appears only beyond 0.05 semitone. Above that, centsPosition is at least 1 or at
    // most -1, so exactly one of the two tests holds.
    return ! silent && std::abs (deviation) > chevronDeviation && centsPosition > 0;
}

bool TunerWindow::showsFlatChevron() const
{
    return ! silent && std::abs (deviation) > chevronDeviation && centsPosition <= 0;
}

juce::Rectangle<float> TunerWindow::getNeedleBounds() const
{
    if (silent)
        return {};

    const auto area = getLocalFloatBounds();
    const auto h = area.getHeight();
    // The needle moves by 0.4 x width per semitone. For example, a deviation of 0.25 in a 400-wide
    // window puts it 40 px right of the centre, and ±0.5 reaches ±80 px.
    const auto needleX = area.getCentreX() + 0.4f * area.getWidth() * deviation;
    return juce::Rectangle<float> (0.019f * h, 0.1f * h).withCentre ({ needleX, needleY });
}

void TunerWindow::paintContent (juce::Graphics& g)
{
    // Painting goes back to front: dial and mark, then the hexagon with its chevron and the needle
    // in the level colour, and the note name last, centred on the hexagon at 64% of the height.
    g.setGradientFill (dialGradient);
    g.strokePath (dialPath, dialStroke);

    g.setColour (colours->get (96));
    g.fillPath (markPath);

    g.setColour (getIndicatorColour());
    g.fillPath (indicatorPath);
    if (showsSharpChevron())
        g.fillPath (sharpChevronPath);
    if (showsFlatChevron())
        g.fillPath (flatChevronPath);
    if (! silent)
        g.fillRect (getNeedleBounds());

    const auto area = getLocalFloatBounds();
    const auto h = area.getHeight();
    const auto noteBox = juce::Rectangle<float> (0.58f * h, 0.145f * h).withCentre ({ area.getCentreX(), area.getY() + 0.64f * h });
    g.setColour (colours->get (2));
    g.setFont (fonts->get (14).withHeight (0.145f * h));
    g.drawText (noteName, noteBox, juce::Justification::centred, true);
}
