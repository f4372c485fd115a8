/*
 * Tests the float-precision layout and the mouse handling of the widget base classes. The
 * FloatBounds cases check three things: setFloatBounds rounds the requested rectangle outward to
 * integer component bounds, the fraction it drops is kept as a local offset, and a repeated call
 * or an integer move keeps that offset. The slider and button tests pass synthetic events from
 * WidgetTestSupport straight to the mouse handlers. They record which callback sets fire and check
 * that right-button gestures never change a value or a toggle state.
 */
#include <gtest/gtest.h>

#include "FloatPrecisionComponent.h"
#include "FloatPrecisionHorizontalSlider.h"
#include "FloatPrecisionRotarySlider.h"
#include "FloatPrecisionTextButton.h"
#include "FloatPrecisionToggleButton.h"
#include "FloatPrecisionVerticalSlider.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

namespace
{
    // Counts resized calls, so a test can tell whether setFloatBounds started a layout pass.
    struct CountingComponent : FloatPrecisionComponent
    {
        void resized() override { ++resizedCalls; }
        int resizedCalls = 0;
    };
}

TEST (FloatBounds, IntegerBoundsCoverTheRequestedRectangleWithItsFractionAsOffset)
{
    // Each case holds the requested float rectangle, the expected integer bounds (left and top
    // rounded down, right and bottom rounded up), the local float bounds whose origin is the
    // dropped fraction, and the local centre. In the first row x runs from 10.25 to 110.75, which
    // gives integer 10 to 111 and width 101. The offset is (0.25, 0.5), and the centre is (0.25 +
    // 100.5 / 2, 0.5 + 20.25 / 2) = (50.5, 10.625).
    struct Case { juce::Rectangle<float> requested; juce::Rectangle<int> integer; juce::Rectangle<float> local; juce::Point<float> centre; };
    const Case cases[] = {
        { { 10.25f, 5.5f, 100.5f, 20.25f }, { 10, 5, 101, 21 }, { 0.25f, 0.5f, 100.5f, 20.25f }, { 50.5f, 10.625f } },
        { { -0.5f, 0.0f, 10.0f, 10.0f }, { -1, 0, 11, 10 }, { 0.5f, 0.0f, 10.0f, 10.0f }, { 5.5f, 5.0f } },
        { { 3.0f, 4.0f, 7.0f, 8.0f }, { 3, 4, 7, 8 }, { 0.0f, 0.0f, 7.0f, 8.0f }, { 3.5f, 4.0f } },
    };

    for (const auto& c : cases)
    {
        FloatPrecisionComponent component;
        component.setFloatBounds (c.requested);
        // Streaming the requested rectangle into each expectation names the case that failed.
        EXPECT_EQ (component.getBounds(), c.integer) << c.requested.toString();
        EXPECT_EQ (component.getLocalFloatBounds(), c.local) << c.requested.toString();
        EXPECT_EQ (component.getFloatCentre(), c.centre) << c.requested.toString();
        EXPECT_EQ (component.getFloatBounds(), c.requested) << c.requested.toString();
    }
}

TEST (FloatBounds, RepeatingTheSameBoundsStillReLaysOutOnce)
{
    CountingComponent component;
    component.setFloatBounds (10.25f, 5.5f, 100.5f, 20.25f);
    // The first call has already laid the component out, so the count is taken after it.
    const auto before = component.resizedCalls;

    // Bounds identical to the current ones still produce exactly one more resized call, so
    // setFloatBounds does not skip the layout when nothing changed.
    component.setFloatBounds (10.25f, 5.5f, 100.5f, 20.25f);
    EXPECT_EQ (component.resizedCalls, before + 1);
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (10, 5, 101, 21));
}

TEST (FloatBounds, PlainMovesKeepTheRecordedOffsets)
{
    FloatPrecisionComponent component;
    component.setFloatBounds (10.25f, 5.5f, 100.5f, 20.25f);
    // An integer move to (40, 60) keeps the recorded fraction (0.25, 0.5), so the float bounds
    // become (40.25, 60.5) with the size unchanged.
    component.setTopLeftPosition (40, 60);
    EXPECT_EQ (component.getFloatBounds(), juce::Rectangle<float> (40.25f, 60.5f, 100.5f, 20.25f));
}

namespace
{
    // A right-button down, drag and up must leave the value at 5 and fire only onRightButtonUp, in
    // both callback sets. A left click then fires down and up on both sets, with midi before popup
    // each time.
    template <typename SliderType>
    void expectRightClickLeavesSliderAlone()
    {
        SliderType slider ("slider");
        slider.setRange (0.0, 10.0);
        slider.setValue (5.0);
        slider.setBounds (0, 0, 100, 100);

        juce::StringArray fired;
        for (auto* set : { &slider.midiCallbacks, &slider.popupCallbacks })
        {
            // The prefix tells the two callback sets apart in the recorded list.
            const auto prefix = set == &slider.midiCallbacks ? juce::String ("midi ") : juce::String ("popup ");
            set->onRightButtonUp = [&fired, prefix] { fired.add (prefix + "right"); };
            set->onMouseDown = [&fired, prefix] { fired.add (prefix + "down"); };
            set->onMouseUp = [&fired, prefix] { fired.add (prefix + "up"); };
            set->onDrag = [&fired, prefix] { fired.add (prefix + "drag"); };
        }

        slider.mouseDown (mouseEvent (slider, rightButton));
        slider.mouseDrag (mouseEvent (slider, rightButton));
        slider.mouseUp (mouseEvent (slider, rightButton));

        EXPECT_DOUBLE_EQ (slider.getValue(), 5.0);
        EXPECT_EQ (fired, juce::StringArray ({ "midi right", "popup right" }));

        // Cleared so that the expected list holds only the events of the left click.
        fired.clear();
        slider.mouseDown (mouseEvent (slider, leftButton));
        slider.mouseUp (mouseEvent (slider, leftButton));
        EXPECT_EQ (fired, juce::StringArray ({ "midi down", "popup down", "midi up", "popup up" }));
    }
}

TEST (FloatSliders, RightClickNeverMovesTheValueAndReachesOnlyTheRightButtonCallbacks)
{
    expectRightClickLeavesSliderAlone<FloatPrecisionRotarySlider>();
    expectRightClickLeavesSliderAlone<FloatPrecisionHorizontalSlider>();
    expectRightClickLeavesSliderAlone<FloatPrecisionVerticalSlider>();
}

TEST (FloatSliders, DoubleClickResetsUnlessThePopupOwnsIt)
{
    // With ignoreDefaultDoubleClick false, the return value 1.0 is applied. With it true, the
    // value stays at 5.0. Both onDoubleClick callbacks run either way, so the count is 2 in both
    // passes.
    for (const bool ignore : { false, true })
    {
        FloatPrecisionRotarySlider slider ("slider");
        slider.setRange (0.0, 10.0);
        slider.setDoubleClickReturnValue (true, 1.0);
        slider.setValue (5.0);
        slider.ignoreDefaultDoubleClick = ignore;
        int callbacks = 0;
        slider.midiCallbacks.onDoubleClick = [&] { ++callbacks; };
        slider.popupCallbacks.onDoubleClick = [&] { ++callbacks; };

        slider.mouseDoubleClick (mouseEvent (slider, leftButton, 2));
        EXPECT_DOUBLE_EQ (slider.getValue(), ignore ? 5.0 : 1.0);
        EXPECT_EQ (callbacks, 2);
    }
}

namespace
{
    // A right press and release followed by an exit must call onRightClick and onMouseExit once
    // each and never onClick. The button must end neither toggled nor down.
    template <typename ButtonType>
    void expectRightClickNeverClicks (ButtonType& button)
    {
        button.setBounds (0, 0, 50, 20);
        int clicks = 0, rightClicks = 0, exits = 0;
        button.onClick = [&] { ++clicks; };
        button.onRightClick = [&] { ++rightClicks; };
        button.onMouseExit = [&] { ++exits; };

        button.mouseDown (mouseEvent (button, rightButton));
        button.mouseUp (mouseEvent (button, rightButton));
        button.mouseExit (mouseEvent (button, {}));

        EXPECT_EQ (clicks, 0);
        EXPECT_EQ (rightClicks, 1);
        EXPECT_EQ (exits, 1);
        EXPECT_FALSE (button.getToggleState());
        EXPECT_FALSE (button.isDown());
    }
}

TEST (FloatButtons, RightClickRunsOnRightClickOnlyAndNeverToggles)
{
    FloatPrecisionTextButton text ("text");
    expectRightClickNeverClicks (text);

    FloatPrecisionToggleButton toggle ("toggle");
    // Clicking now flips this button's state, so a toggle state still false at the end shows the
    // right click was not handled as a click.
    toggle.setClickingTogglesState (true);
    expectRightClickNeverClicks (toggle);
}
