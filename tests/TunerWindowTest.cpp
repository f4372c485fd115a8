#include <gtest/gtest.h>

#include <cmath>

#include "Processor.h"
#include "PluginParameters.h"
#include "TunerWindow.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

namespace
{
    /** The tuner window on the processor's parameters, in a 1250 x 706 parent,
        placed as the editor places it (0.48 of the height high, 1.6 times as wide). */
    struct TunerInEditor
    {
        TunerInEditor()
        {
            editor.setSize (1250, 706);
            editor.addAndMakeVisible (window);
            const auto h = 0.48f * 706.0f, w = 1.6f * h;
            window.setFloatBounds (625.0f - 0.5f * w, 353.0f - 0.5f * h, w, h);
        }

        void setReference (float hertz)
        {
            auto* parameter = processor.parameters.getParameter (ParameterIds::tunerPitch);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (hertz));
        }

        Processor processor;
        juce::Component editor;
        TunerWindow window { processor.parameters };
    };

}

TEST (TunerWindow, NoteCentsAndDeviationFollowThePitchAgainstTheReference)
{
    struct Case
    {
        float reference, frequency;
        const char* note;
        int cents;
        float deviation;
    };
    const Case cases[] = {
        { 440.0f, 440.0f, "A", 0, 0.0f },
        { 440.0f, 452.0f, "A", 5, 0.4657f },
        { 440.0f, 428.0f, "A", -5, -0.4787f },
        { 440.0f, 82.41f, "E", 0, 0.0f },            // low E string
        { 440.0f, 2.0f * 110.0f, "A", 0, 0.0f },     // the detector reports an octave up: same note
        { 432.0f, 440.0f, "A", 3, 0.3177f },         // the same A is sharp against 432
        { 370.0f, 370.0f, "A", 0, 0.0f },            // lowest reference
        { 370.0f, 440.0f, "C", 0, 0.0016f },         // 440 Hz is three semitones above it
        { 520.0f, 520.0f, "A", 0, 0.0f },            // highest reference
        { 520.0f, 440.0f, "F#", 1, 0.1077f },
    };

    TunerInEditor fixture;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frequency) + " Hz against " + juce::String (c.reference));
        fixture.setReference (c.reference);
        ASSERT_EQ (fixture.window.getReferenceFrequency(), c.reference);

        fixture.window.showPitch (c.frequency);
        EXPECT_EQ (fixture.window.getNoteName(), c.note);
        EXPECT_EQ (fixture.window.getCentsPosition(), c.cents);
        EXPECT_NEAR (fixture.window.getDeviation(), c.deviation, 0.002f);
        EXPECT_FALSE (fixture.window.isSilent());
    }
}

TEST (TunerWindow, TheChevronNeedsMoreThanOneTwentiethOfASemitone)
{
    TunerInEditor fixture;
    auto& window = fixture.window;

    // No frequency lands on 0.05 exactly in single precision: take the nearest
    // deviations on either side of it.
    auto frequency = 440.0f * std::exp2 (0.05f / 12.0f);
    float below = 0.0f, above = 1.0f;
    float frequencyBelow = 0.0f, frequencyAbove = 0.0f;
    for (int step = -64; step < 64; ++step)
    {
        const auto f = frequency * (1.0f + (float) step * 1.0e-7f);
        window.showPitch (f);
        const auto d = window.getDeviation();
        if (d <= 0.05f && d > below) { below = d; frequencyBelow = f; }
        if (d > 0.05f && d < above) { above = d; frequencyAbove = f; }
    }
    ASSERT_GT (below, 0.0499f);
    ASSERT_LT (above, 0.0501f);

    window.showPitch (frequencyBelow);
    EXPECT_EQ (window.getCentsPosition(), 0);
    EXPECT_EQ (window.getIndicatorColour(), juce::Colour (0xFF4CAF50));
    EXPECT_FALSE (window.showsSharpChevron() || window.showsFlatChevron());

    // Half a tenth and up rounds to the second colour, and the chevron shows.
    window.showPitch (frequencyAbove);
    EXPECT_EQ (window.getCentsPosition(), 1);
    EXPECT_EQ (window.getIndicatorColour(), juce::Colour (0xFFEEFF41));
    EXPECT_TRUE (window.showsSharpChevron());
    EXPECT_FALSE (window.showsFlatChevron());
}

TEST (TunerWindow, FarBelowTheLowestNoteNothingChangesOnScreen)
{
    TunerInEditor fixture;
    fixture.setReference (520.0f);
    fixture.window.showPitch (520.0f * std::exp2 (4.0f / 12.0f)); // C#
    ASSERT_EQ (fixture.window.getNoteName(), "C#");

    // 45 Hz is 42 semitones below 520 Hz: the note index would be negative.
    fixture.window.showPitch (45.0f);
    EXPECT_EQ (fixture.window.getNoteName(), "C#");
    EXPECT_EQ (fixture.window.getCentsPosition(), 0);
    EXPECT_NEAR (fixture.window.getDeviation(), -0.3662f, 0.002f); // stored, but not shown
}

TEST (TunerWindow, FifteenSilentTicksClearTheNoteAndAnyPitchBringsItBack)
{
    TunerInEditor fixture;
    auto& window = fixture.window;
    window.showPitch (452.0f);

    for (int tick = 0; tick < 14; ++tick)
        window.countMiss();
    EXPECT_EQ (window.getNoteName(), "A");
    EXPECT_FALSE (window.isSilent());

    window.showPitch (-1.0f); // no pitch found counts as a miss too
    EXPECT_EQ (window.getNoteName(), "-");
    EXPECT_TRUE (window.isSilent());
    EXPECT_EQ (window.getIndicatorColour(), juce::Colour (0xFF464646));

    window.showPitch (452.0f);
    EXPECT_EQ (window.getIndicatorColour(), juce::Colour (0xFFD32F2F));

    // A pitch in between starts the count again.
    for (int tick = 0; tick < 10; ++tick)
        window.countMiss();
    window.showPitch (440.0f);
    for (int tick = 0; tick < 14; ++tick)
        window.countMiss();
    EXPECT_EQ (window.getNoteName(), "A");
}

TEST (TunerWindow, DraggingTheFineTuneUpRaisesTheReferenceFiveHundredPixelsForTheRange)
{
    TunerInEditor fixture;
    auto& slider = fixture.window.fineTuneSlider;
    EXPECT_EQ (VontraFineTuneSlider::valueText (slider.getValue()), "440 Hz");

    const auto start = slider.getLocalBounds().getCentre().toFloat();
    const auto event = [&] (juce::Point<float> position, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider,
                                 now, start, now, 1, false);
    };

    // 100 pixels up: 100 / 500 of the 150 Hz range.
    slider.mouseDown (event (start, leftButton));
    slider.mouseDrag (event (start.translated (0.0f, -100.0f), leftButton));
    slider.mouseUp (event (start.translated (0.0f, -100.0f), {}));

    EXPECT_EQ (slider.getValue(), 470.0);
    EXPECT_EQ (fixture.window.getReferenceFrequency(), 470.0f);
    auto* parameter = fixture.processor.parameters.getParameter (ParameterIds::tunerPitch);
    EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValue()), 470.0f);
    EXPECT_EQ (VontraFineTuneSlider::valueText (slider.getValue()), "470 Hz");

    // The next pitch is measured against the new reference.
    fixture.window.showPitch (470.0f);
    EXPECT_EQ (fixture.window.getNoteName(), "A");
    EXPECT_EQ (fixture.window.getCentsPosition(), 0);
}

