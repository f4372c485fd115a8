/*
 * Google tests for the flat rotary knobs and the flat horizontal slider, each built on its own
 * with float bounds and driven by calling its mouse handlers directly. They check that the dot
 * angle and position follow the value's proportion, the text each knob kind writes, the palette
 * entries for rest, disabled and hover, and the double-click typing field with its fixed place
 * inside the knob. Hover checks move the real desktop mouse through DesktopMouse and skip the rest
 * of the test when no display is available, so they come last.
 */
#include <gtest/gtest.h>

#include "VontraDorvoEditableGainRotarySlider.h"
#include "VontraDorvoEditableGateRotarySlider.h"
#include "VontraDorvoEditableTransposeRotarySlider.h"
#include "VontraDorvoFlatHorizontalSlider.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

TEST (FlatKnobs, DotMovesFromLowerLeftOverTheTopToLowerRight)
{
    VontraDorvoFlatRotarySlider knob ("knob", 1);
    knob.setRange (-10.0, 10.0);
    knob.setFloatBounds (0.0f, 0.0f, 100.0f, 100.0f);

    // The dot sweeps 252 degrees from 144 to 396, so each value lands at 144 + 252 × proportion; 5
    // has proportion 0.75, giving 144 + 189 = 333, and the midpoint 270 points straight up on
    // screen.
    const std::pair<double, float> cases[] = { { -10.0, 144.0f }, { 0.0, 270.0f }, { 10.0, 396.0f }, { 5.0, 333.0f } };
    for (const auto& [value, degrees] : cases)
    {
        knob.setValue (value);
        EXPECT_NEAR (juce::radiansToDegrees (knob.getDotAngle()), degrees, 0.01f) << value;
    }

    knob.setValue (0.0);
    // At the top the dot sits directly above the centre of the 100 px knob, 35 px from it.
    EXPECT_NEAR (knob.getDotCentre().x, 50.0f, 0.01f);
    EXPECT_NEAR (knob.getDotCentre().y, 50.0f - 35.0f, 0.01f) << "at the top";

    // A skewed range follows the proportion, not the raw value.
    knob.setSkewFactorFromMidPoint (-5.0);
    // With -5 as the skew midpoint its proportion is 0.5, so the dot lands at 144 + 126 = 270,
    // where 0 sat on the linear range.
    knob.setValue (-5.0);
    EXPECT_NEAR (juce::radiansToDegrees (knob.getDotAngle()), 270.0f, 0.01f);
}

TEST (FlatKnobs, EachKnobKindWritesItsValueText)
{
    struct Case { const char* kind; double value; const char* text; };
    // Flat and gain text is rounded to one decimal, so 1.26 gives 1.3; gain signs 0.01 as +0.0 but
    // leaves 0.0099 as 0.0 though both round alike; gate shows OFF at -100 but a number at -99.9;
    // transpose shows OFF at zero and signed semitones otherwise.
    const Case cases[] = {
        { "flat", 1.26, "1.3" }, { "flat", -3.0, "-3.0" },
        { "gain", 0.0, "0.0" }, { "gain", 0.01, "+0.0" }, { "gain", 3.0, "+3.0" }, { "gain", -3.0, "-3.0" }, { "gain", 0.0099, "0.0" },
        { "gate", -100.0, "OFF" }, { "gate", -99.9, "-99.9" }, { "gate", -40.0, "-40.0" },
        { "transpose", 0.0, "OFF" }, { "transpose", 5.0, "+5 st" }, { "transpose", -12.0, "-12 st" },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<VontraDorvoEditableFlatRotarySlider> knob;
        const juce::String kind (c.kind);
        if (kind == "gain") knob = std::make_unique<VontraDorvoEditableGainRotarySlider> ("k", 1);
        else if (kind == "gate") knob = std::make_unique<VontraDorvoEditableGateRotarySlider> ("k", 1);
        else if (kind == "transpose") knob = std::make_unique<VontraDorvoEditableTransposeRotarySlider> ("k", 1);
        else knob = std::make_unique<VontraDorvoEditableFlatRotarySlider> ("k", 1);
        // One wide range for every kind keeps each case value inside it, so setValue never clamps
        // the value under test.
        knob->setRange (-100.0, 100.0);
        knob->setValue (c.value);
        EXPECT_EQ (knob->getValueText(), juce::String (c.text)) << c.kind << " " << c.value;
    }
}

TEST (FlatKnobs, RingColourShowsDisabledRestAndHover)
{
    auto colours = VontraColors::getSharedInstance();
    VontraDorvoEditableGainRotarySlider knob ("gain", 1);
    knob.setRange (-12.0, 12.0);
    knob.setFloatBounds (0.0f, 0.0f, 80.0f, 80.0f);
    // The ring takes one shared palette entry at rest, another when disabled and a third while
    // hovered; moving away restores the rest entry.
    EXPECT_EQ (knob.getRingColour(), (*colours)[27]);
    knob.setEnabled (false);
    EXPECT_EQ (knob.getRingColour(), (*colours)[123]);
    knob.setEnabled (true);

    DesktopMouse mouse (knob);
    if (! mouse.available())
        GTEST_SKIP() << "hover needs a display";
    mouse.moveOver();
    EXPECT_EQ (knob.getRingColour(), (*colours)[9]);
    mouse.moveAway();
    EXPECT_EQ (knob.getRingColour(), (*colours)[27]);
}

TEST (FlatKnobs, OnlyADoubleClickOpensTheTypingFieldInsideTheKnob)
{
    juce::Component parent;
    parent.setBounds (0, 0, 300, 300);
    VontraDorvoEditableGainRotarySlider knob ("gain", 1);
    parent.addAndMakeVisible (knob);
    knob.setRange (-12.0, 12.0);
    knob.setValue (3.0);
    knob.setFloatBounds (20.5f, 10.0f, 100.0f, 100.0f);
    // A 70 × 31 field centred in the 100 px knob: (100 - 70) / 2 = 15 plus the knob's 0.5 px
    // fractional x gives 15.5, and (100 - 31) / 2 = 34.5.
    const auto fieldBounds = juce::Rectangle<float> (15.5f, 34.5f, 70.0f, 31.0f);
    const auto expectFieldInPlace = [&]
    {
        const auto bounds = knob.valuePopup.getFloatBounds();
        EXPECT_NEAR (bounds.getX(), fieldBounds.getX(), 1e-4f);
        EXPECT_NEAR (bounds.getY(), fieldBounds.getY(), 1e-4f);
        EXPECT_NEAR (bounds.getWidth(), fieldBounds.getWidth(), 1e-4f);
        EXPECT_NEAR (bounds.getHeight(), fieldBounds.getHeight(), 1e-4f);
    };
    expectFieldInPlace();

    knob.mouseEnter (mouseEvent (knob, {}));
    knob.mouseDown (mouseEvent (knob, leftButton));
    knob.mouseUp (mouseEvent (knob, leftButton));
    // A single press and release must not open the field, even while hovered.
    EXPECT_FALSE (knob.valuePopup.isVisible());

    // The double-click opens the field already in editing mode and leaves the value at 3.
    knob.mouseDoubleClick (mouseEvent (knob, leftButton, 2));
    EXPECT_TRUE (knob.valuePopup.isVisible());
    EXPECT_TRUE (knob.valuePopup.editLabel.isBeingEdited());
    EXPECT_DOUBLE_EQ (knob.getValue(), 3.0);

    // Automation while typing keeps the field where it is (it used to collapse to 1 px).
    knob.setValue (-4.0, juce::sendNotificationSync);
    expectFieldInPlace();
    EXPECT_TRUE (knob.valuePopup.editLabel.isBeingEdited());

    auto* editor = knob.valuePopup.editLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->selectAll();
    editor->insertTextAtCaret ("6");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The queue is run so anything the Return commit posts has been handled before the value and
    // the closed field are checked.
    runMessages (100);
    EXPECT_DOUBLE_EQ (knob.getValue(), 6.0);
    EXPECT_FALSE (knob.valuePopup.isVisible());
}

TEST (FlatKnobs, ValueTextHidesWhileTheFieldIsOpen)
{
    VontraDorvoEditableFlatRotarySlider knob ("knob", 1);
    knob.setRange (0.0, 10.0);
    knob.setValue (7.0);
    knob.setFloatBounds (0.0f, 0.0f, 100.0f, 100.0f);
    const auto litPixelsInCentre = [&]
    {
        // The strip from x 20 to 80 and y 40 to 60 covers the knob's centre, where the value text
        // appears; only pixels with alpha above 100 count.
        const auto image = render (knob).getClippedImage ({ 20, 40, 60, 20 });
        return countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 100; });
    };
    EXPECT_GT (litPixelsInCentre(), 10);
    knob.valuePopup.setVisible (true);
    // With the field open and its value label hidden, nothing lit may remain in the centre, so no
    // other value text shows through.
    knob.valuePopup.valueLabel.setVisible (false);
    EXPECT_EQ (litPixelsInCentre(), 0);
}

TEST (FlatSlider, ThumbTrackAndColours)
{
    auto colours = VontraColors::getSharedInstance();
    VontraDorvoFlatHorizontalSlider slider ("mix");
    slider.setRange (0.0, 1.0);
    slider.setValue (0.0);
    slider.setFloatBounds (0.5f, 0.0f, 200.0f, 40.0f);

    // The thumb radius is 0.325 of the 40 px height, 13 px, so at value 0 the thumb centre sits at
    // 0.5 + 4 + 13.26 = 17.76.
    const auto radius = 0.325 * 40.0;
    EXPECT_NEAR (slider.getThumbCentreX(), 0.5 + 4.0 + 1.02 * radius, 1e-4);

    // The left segment is the first sub-path: 0.02 r long.
    juce::Path::Iterator it (slider.getTrackPath());
    ASSERT_TRUE (it.next());
    const auto startX = it.x1;
    ASSERT_TRUE (it.next());
    EXPECT_NEAR (it.x1 - startX, 0.02 * radius, 1e-3);

    slider.setValue (1.0);
    // The thumb travels 200 - 8 - 26 = 166 px, the width less a 4 px inset each side and the 26 px
    // thumb diameter, so value 1 puts its centre at 183.76; the track ends 4 px inside the right
    // edge.
    EXPECT_NEAR (slider.getThumbCentreX(), (200.0 - 8.0 - 26.0) + 0.5 + 4.0 + 1.02 * radius, 1e-4);
    EXPECT_NEAR (slider.getTrackPath().getBounds().getRight(), 0.5f + 196.0f, 0.6f);

    EXPECT_EQ (slider.getTrackColour(), (*colours)[138]);
    slider.setEnabled (false);
    EXPECT_EQ (slider.getTrackColour(), (*colours)[139]);
    slider.setEnabled (true);

    DesktopMouse mouse (slider);
    if (! mouse.available())
        GTEST_SKIP() << "hover needs a display";
    mouse.moveOver();
    EXPECT_EQ (slider.getTrackColour(), (*colours)[137]);
}
