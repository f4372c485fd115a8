/*
 * Tests for the value pop-ups that show and take typed slider values. They check the truncating
 * formatter under a decimal-comma locale, the path from a double-click through typing and Return
 * to the slider's value and the pop-up closing, where the hover-style pop-up is placed and when it
 * shows or hides, that disabled sliders never show it, and that a plain PopupValueLabel shows only
 * while its slider is pressed or hovered. SliderWithPopup builds the slider and its pop-up as
 * siblings in one parent and links them with attachPopupValueLabel.
 */
#include <gtest/gtest.h>
#include <clocale>

#include "DorvoEditablePopupValueLabel.h"
#include "DorvoHorizontalSliderWithPopup.h"
#include "DorvoPopupTwoDecimalsEditableValueLabel.h"
#include "FloatPrecisionRotarySlider.h"
#include "PopupLabelManager.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

TEST (ValuePopups, ValuesAreCutNotRoundedWithADecimalPointInAnyLocale)
{
    // Hosts may switch the C library to a locale with a decimal comma.
    const std::string previous = std::setlocale (LC_NUMERIC, nullptr);
    for (const char* locale : { "de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8" })
        if (std::setlocale (LC_NUMERIC, locale) != nullptr)
            break;

    struct Case { float value; int decimals; const char* shown; };
    // Digits past the requested count are dropped, not rounded: 2.96 gives 2.9, 0.125 gives 0.12,
    // 0.999 gives 0.99, and -0.05 keeps its minus sign as -0.0.
    const Case cases[] = {
        { 3.14159f, 1, "3.1" }, { 2.96f, 1, "2.9" }, { -0.05f, 1, "-0.0" }, { 12.0f, 1, "12.0" },
        { 0.5f, 2, "0.50" }, { 0.125f, 2, "0.12" }, { 0.999f, 2, "0.99" },
        { std::numeric_limits<float>::infinity(), 2, "in" }, { -std::numeric_limits<float>::infinity(), 1, "-" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DorvoEditablePopupValueLabel::formatTruncated (c.value, c.decimals), juce::String (c.shown)) << c.value;

    // Setting a value writes the same cut text to the shown value label and to the pop-up's own
    // text.
    DorvoEditablePopupValueLabel oneDecimal;
    oneDecimal.setValue (2.96f);
    EXPECT_EQ (oneDecimal.valueLabel.getText(), "2.9");
    EXPECT_EQ (oneDecimal.getText(), "2.9");

    DorvoPopupTwoDecimalsEditableValueLabel twoDecimals;
    twoDecimals.setValue (0.999f);
    EXPECT_EQ (twoDecimals.valueLabel.getText(), "0.99");

    std::setlocale (LC_NUMERIC, previous.c_str());
}

namespace
{
    /** A slider and its pop-up side by side in one parent, as a section arranges them. */
    struct SliderWithPopup
    {
        SliderWithPopup()
        {
            parent.setBounds (0, 0, 400, 200);
            parent.addAndMakeVisible (slider);
            parent.addChildComponent (popup);
            slider.setRange (-20.0, 20.0);
            slider.setFloatBounds (100.0f, 50.0f, 200.0f, 40.0f);
            // Size and offset place the pop-up centred on the slider's centre shifted by (10,
            // -40); the hover test checks the resulting rectangle.
            popup.popupWidth = 60.0f;
            popup.popupHeight = 24.0f;
            popup.xOffset = 10.0f;
            popup.yOffset = -40.0f;
            slider.attachPopupValueLabel (popup);
        }

        void typeAndPressReturn (const juce::String& typed)
        {
            slider.mouseDoubleClick (mouseEvent (slider, leftButton, 2));
            auto* editor = popup.editLabel.getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);
            editor->selectAll();
            editor->insertTextAtCaret (typed);
            editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            runMessages (100);
        }

        juce::Component parent;
        DorvoHorizontalSliderWithPopup slider { "cab mix" };
        DorvoEditablePopupValueLabel popup;
    };
}

TEST (ValuePopups, TypedValuesReachTheSliderAfterReturn)
{
    struct Case { const char* typed; const char* kept; double value; float factor; };
    // Text is filtered as it is typed, so kept is what the editor holds afterwards; value is that
    // text times the slider's value factor, with empty text or a lone minus giving 0, and 50 ×
    // 0.01 = 0.5.
    const Case cases[] = {
        { "-12.5", "-12.5", -12.5, 1.0f },
        { "12.345", "12.34", 12.34, 1.0f },      // a sixth character cannot be typed
        { "1a2b", "12", 12.0, 1.0f },            // letters cannot be typed
        { "", "", 0.0, 1.0f },
        { "-", "-", 0.0, 1.0f },
        { "50", "50", 0.5, 0.01f },              // the value factor scales what was typed
    };

    for (const auto& c : cases)
    {
        SliderWithPopup fixture;
        fixture.slider.setValue (3.0);
        fixture.slider.valueFactor = c.factor;
        int edited = 0;
        fixture.popup.onValueEdited = [&] { ++edited; };

        fixture.slider.mouseDoubleClick (mouseEvent (fixture.slider, leftButton, 2));
        EXPECT_TRUE (fixture.popup.isVisible());
        EXPECT_TRUE (fixture.popup.editLabel.isBeingEdited());
        EXPECT_FALSE (fixture.popup.valueLabel.isVisible());
        auto* editor = fixture.popup.editLabel.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), "3.0") << "starts from the shown value";
        EXPECT_DOUBLE_EQ (fixture.slider.getValue(), 3.0) << "a double-click does not reset the slider";

        editor->selectAll();
        editor->insertTextAtCaret (c.typed);
        EXPECT_EQ (editor->getText(), juce::String (c.kept)) << c.typed;
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        runMessages (100);

        EXPECT_NEAR (fixture.slider.getValue(), c.value, 1e-6) << c.typed;
        // Return reports exactly one edit even for empty or unparsable text, then closes both the
        // pop-up and its editing label.
        EXPECT_EQ (edited, 1) << c.typed;
        EXPECT_FALSE (fixture.popup.isVisible()) << c.typed;
        EXPECT_FALSE (fixture.popup.editLabel.isVisible()) << c.typed;
    }
}

TEST (ValuePopups, HoverStyleShowsWhileOverAndStaysWhileTyping)
{
    SliderWithPopup fixture;
    fixture.slider.setValue (4.25);

    fixture.slider.mouseEnter (mouseEvent (fixture.slider, {}));
    EXPECT_TRUE (fixture.popup.isVisible());
    EXPECT_TRUE (fixture.popup.valueLabel.isVisible());
    // 4.25 is cut to one decimal, 4.2.
    EXPECT_EQ (fixture.popup.valueLabel.getText(), "4.2");
    // Centred on the slider plus its offset.
    EXPECT_EQ (fixture.popup.getFloatBounds(), juce::Rectangle<float> (100.0f + 100.0f + 10.0f - 30.0f, 50.0f + 20.0f - 40.0f - 12.0f, 60.0f, 24.0f));

    fixture.slider.mouseUp (mouseEvent (fixture.slider, leftButton));
    // In hover style a mouse-up keeps the pop-up; leaving hides it, except while the field is
    // being typed in.
    EXPECT_TRUE (fixture.popup.isVisible()) << "hover style keeps it after the press";
    fixture.slider.mouseExit (mouseEvent (fixture.slider, {}));
    EXPECT_FALSE (fixture.popup.isVisible());

    fixture.slider.mouseDoubleClick (mouseEvent (fixture.slider, leftButton, 2));
    fixture.slider.mouseExit (mouseEvent (fixture.slider, {}));
    EXPECT_TRUE (fixture.popup.isVisible()) << "leaving while typing keeps the field";
    fixture.popup.editLabel.hideEditor (true);
    EXPECT_FALSE (fixture.popup.isVisible()) << "closing the field hides everything";
}

TEST (ValuePopups, DisabledSlidersNeverShowTheirPopup)
{
    SliderWithPopup fixture;
    fixture.slider.setEnabled (false);
    fixture.slider.mouseEnter (mouseEvent (fixture.slider, {}));
    fixture.slider.mouseDown (mouseEvent (fixture.slider, leftButton));
    fixture.slider.mouseDoubleClick (mouseEvent (fixture.slider, leftButton, 2));
    EXPECT_FALSE (fixture.popup.isVisible());
}

namespace
{
    // Combines a rotary slider with PopupLabelManager so it can drive a plain PopupValueLabel
    // through attachPopupValueLabel.
    struct PlainSlider : FloatPrecisionRotarySlider, PopupLabelManager
    {
        PlainSlider() : FloatPrecisionRotarySlider ("plain") {}
    };
}

TEST (ValuePopups, PlainPopupShowsWhileOverOrPressedAndFollowsTheValue)
{
    juce::Component parent;
    PlainSlider slider;
    PopupValueLabel popup;
    parent.addAndMakeVisible (slider);
    parent.addChildComponent (popup);
    slider.setBounds (0, 0, 50, 50);
    slider.attachPopupValueLabel (popup);
    bool clicks = true, childClicks = true;
    popup.getInterceptsMouseClicks (clicks, childClicks);
    // The plain pop-up takes no clicks, neither itself nor through its children.
    EXPECT_FALSE (clicks || childClicks);

    // Unlike the hover style, the plain pop-up hides on mouse-up: it shows while pressed or
    // hovered and hides on release or exit.
    slider.mouseDown (mouseEvent (slider, leftButton));
    EXPECT_TRUE (popup.isVisible());
    slider.mouseUp (mouseEvent (slider, leftButton));
    EXPECT_FALSE (popup.isVisible());
    slider.mouseEnter (mouseEvent (slider, {}));
    EXPECT_TRUE (popup.isVisible());
    slider.mouseExit (mouseEvent (slider, {}));
    EXPECT_FALSE (popup.isVisible());
}
