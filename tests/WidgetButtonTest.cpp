/*
 * Tests the widget buttons, labels and tooltips by painting them and by driving their mouse
 * handlers. paintInState sets a button's enabled state and calls paintButton with the hover and
 * press flags onto a black image. The brightest pixel, or single pixels, of the result are then
 * compared with entries of the shared palette. provideIcon puts a white icon into the image cache
 * under the key icon buttons look up, so an icon button built afterwards finds it and its painted
 * pixels show the tint alone. Tooltip tests feed synthetic mouse events and run the message loop
 * for set times so the button's timer can fire.
 */
#include <gtest/gtest.h>

#include "EmbeddedImages.h"
#include "VontraCentredLabel.h"
#include "VontraDorvoPreviousNextButton.h"
#include "VontraDorvoTooltipButton.h"
#include "VontraDorvoTopButton.h"
#include "VontraDorvoTopIconButton.h"
#include "VontraDorvoTopMonoStereoIconButton.h"
#include "VontraDorvoTopToggleIconButton.h"
#include "VontraHyperLinkButton.h"
#include "VontraMinimalButton.h"
#include "VontraTooltipPopup.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

namespace
{
    enum class State { normal, hovered, pressed, disabled };

    /** Paints a button in a state onto black and returns the picture. */
    template <typename ButtonType>
    juce::Image paintInState (ButtonType& button, State state)
    {
        // Enabled state is set on every call, so a disabled paint leaves the button disabled until
        // the next call with another state.
        button.setEnabled (state != State::disabled);
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        button.paintButton (g, state == State::hovered, state == State::pressed);
        return image;
    }

    /** The brightest colour in a picture: the colour of a thin stroke or text. */
    juce::Colour brightest (const juce::Image& image)
    {
        // Starting from black, only strictly brighter pixels replace the best, so on ties the
        // first found in row order wins.
        juce::Colour best = juce::Colours::black;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt (x, y);
        return best;
    }

    /** Puts a white square icon into the image cache under "icon_" + name. */
    void provideIcon (const juce::String& name)
    {
        juce::Image icon (juce::Image::ARGB, 16, 16, true);
        icon.clear (icon.getBounds(), juce::Colours::white);
        // The key is built with getCachedImageKey from "icon_" + name, as the icon buttons build
        // theirs; each test here provides the icon before constructing the button.
        juce::ImageCache::addImageToCache (icon, getCachedImageKey (("icon_" + name).toStdString()));
    }

    /** The live palette; not kept beyond the expression, as the palette is shared, not global. */
    std::shared_ptr<VontraColors> palette()
    {
        return VontraColors::getSharedInstance();
    }
}

TEST (ButtonColours, StateColourFollowsDisabledPressedHoveredAndRest)
{
    // Each state is paired with the palette entry its drawing must match within 8.
    const std::pair<State, int> cases[] = { { State::normal, 12 }, { State::hovered, 10 }, { State::pressed, 9 }, { State::disabled, 123 } };

    for (const auto& [state, entry] : cases)
    {
        VontraDorvoPreviousNextButton chevron (true);
        chevron.setFloatBounds (0.0f, 0.0f, 60.0f, 60.0f);
        EXPECT_TRUE (near (brightest (paintInState (chevron, state)), (*palette())[entry], 8)) << entry;

        VontraDorvoTopButton text ("button", "SAVE");
        text.setFloatBounds (0.0f, 0.0f, 120.0f, 40.0f);
        EXPECT_TRUE (near (brightest (paintInState (text, state)), (*palette())[entry], 8)) << entry;
    }
}

TEST (ButtonColours, IconsTakeTheStateColourAndToggledIconsStayBright)
{
    provideIcon ("tinttest");
    const std::pair<State, int> cases[] = { { State::normal, 12 }, { State::hovered, 10 }, { State::pressed, 9 }, { State::disabled, 123 } };

    for (const auto& [state, entry] : cases)
    {
        VontraDorvoTopIconButton icon ("tinttest");
        ASSERT_TRUE (icon.getIcon().isValid());
        icon.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
        const auto image = paintInState (icon, state);
        // The white 16 x 16 icon painted at the centre of a 40 x 40 button takes exactly the
        // palette colour, so equality rather than nearness is checked.
        EXPECT_EQ (image.getPixelAt (20, 20), (*palette())[entry]) << entry;
        EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::black) << "the margin stays empty";
    }

    VontraDorvoTopToggleIconButton toggle ("tinttest");
    toggle.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    toggle.setToggleState (true, juce::dontSendNotification);
    // Toggled on, the icon shows the entry paired with pressed even when neither hovered nor
    // pressed, and only disabled overrides it.
    EXPECT_EQ (paintInState (toggle, State::normal).getPixelAt (20, 20), (*palette())[9]);
    EXPECT_EQ (paintInState (toggle, State::disabled).getPixelAt (20, 20), (*palette())[123]);
}

TEST (ButtonColours, IconButtonWithoutItsIconDrawsNothingButStillClicks)
{
    // Only the constructor's output is captured; a missing icon is reported on stdout under its
    // resource name.
    testing::internal::CaptureStdout();
    VontraDorvoTopIconButton icon ("missing");
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "File not found: icon_missing_png\n");

    icon.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    // Even when pressed, a button without an icon paints nothing over the black.
    EXPECT_EQ (brightest (paintInState (icon, State::pressed)), juce::Colours::black);

    int clicks = 0;
    icon.onClick = [&] { ++clicks; };
    // triggerClick delivers the click through the message loop, so messages are run before
    // counting.
    icon.triggerClick();
    runMessages (50);
    EXPECT_EQ (clicks, 1);
}

TEST (ButtonColours, MonoShowsOneRingStereoTwo)
{
    VontraDorvoTopMonoStereoIconButton button ("mono");
    button.setFloatBounds (0.0f, 0.0f, 100.0f, 100.0f);
    // Ring pixels are those brighter than 0.2, counted over the same painted area in both toggle
    // states.
    const auto ringPixels = [&] { return countPixels (paintInState (button, State::normal), [] (juce::Colour c) { return c.getBrightness() > 0.2f; }); };

    button.setToggleState (true, juce::dontSendNotification);
    const auto mono = ringPixels();
    button.setToggleState (false, juce::dontSendNotification);
    const auto stereo = ringPixels();
    EXPECT_GT (mono, 0);
    // Stereo must light over one and a half times as many pixels as the mono ring.
    EXPECT_GT (stereo, mono * 3 / 2);
}

TEST (ButtonColours, ChevronPointsTheWayItLeads)
{
    for (const bool next : { true, false })
    {
        VontraDorvoPreviousNextButton button (next);
        button.setFloatBounds (0.0f, 0.0f, 100.0f, 100.0f);
        const auto bounds = button.getChevron().getBounds();
        // At 100 x 100 the chevron is 2 * 0.165 * 100 = 33 wide and 0.55 * 100 = 55 tall.
        EXPECT_NEAR (bounds.getWidth(), 2.0f * 0.165f * 100.0f, 0.01f);
        EXPECT_NEAR (bounds.getHeight(), 0.55f * 100.0f, 0.01f);
        // The tip is the middle point of the path.
        juce::Path::Iterator it (button.getChevron());
        it.next();
        it.next();
        // The tip is at 50 + 16.5 = 66.5 for next and 50 - 16.5 = 33.5 for previous, half the 33
        // width either side of x = 50.
        EXPECT_NEAR (it.x1, next ? 66.5f : 33.5f, 0.01f);
    }
}

TEST (ButtonColours, HyperlinkBrightensWhileHoveredAndHonoursCustomColours)
{
    VontraHyperLinkButton link ("link", "www.example.test");
    link.setFloatBounds (0.0f, 0.0f, 300.0f, 40.0f);
    EXPECT_TRUE (near (brightest (paintInState (link, State::normal)), (*palette())[10], 8));
    EXPECT_TRUE (near (brightest (paintInState (link, State::hovered)), (*palette())[9], 8));

    // Hovered text is underlined: a long unbroken run of lit pixels in one row.
    const auto longestRun = [] (const juce::Image& image)
    {
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            int run = 0;
            for (int x = 0; x < image.getWidth(); ++x)
            {
                run = image.getPixelAt (x, y).getBrightness() > 0.3f ? run + 1 : 0;
                best = juce::jmax (best, run);
            }
        }
        return best;
    };
    // Underlining must make the longest lit run in one row more than twice the longest run of the
    // plain text.
    EXPECT_GT (longestRun (paintInState (link, State::hovered)), 2 * longestRun (paintInState (link, State::normal)));

    link.customColours = true;
    link.normalColour = juce::Colours::red;
    link.hoverColour = juce::Colours::lime;
    EXPECT_TRUE (near (brightest (paintInState (link, State::normal)), juce::Colours::red, 8));
    // With custom colours on, a pressed link is painted in hoverColour rather than normalColour.
    EXPECT_TRUE (near (brightest (paintInState (link, State::pressed)), juce::Colours::lime, 8));
}

TEST (ButtonColours, MinimalButtonHighlightsHoverAndPress)
{
    VontraMinimalButton button ("OK");
    button.setFloatBounds (0.0f, 0.0f, 100.0f, 40.0f);
    // (10, 6) lies inside the button but away from its text, so it shows only the background.
    const auto corner = [&] (State state) { return paintInState (button, state).getPixelAt (10, 6); };

    EXPECT_EQ (corner (State::normal), juce::Colours::black);
    EXPECT_TRUE (near (corner (State::hovered), juce::Colour::greyLevel (35.0f / 255.0f), 2));
    // Pressing gives 52.5 / 255, one and a half times the hover background of 35 / 255.
    EXPECT_TRUE (near (corner (State::pressed), juce::Colour::greyLevel (52.5f / 255.0f), 2));
    EXPECT_EQ (corner (State::disabled), juce::Colours::black);
    EXPECT_TRUE (near (brightest (paintInState (button, State::normal)), (*palette())[9], 8));
    EXPECT_TRUE (near (brightest (paintInState (button, State::disabled)), (*palette())[12], 8));
}

TEST (Labels, NeverTakeClicksAndAreNamedAfterTheirText)
{
    juce::Component parent;
    parent.setBounds (0, 0, 100, 100);
    parent.setVisible (true);
    VontraCentredLabel label ("Save preset");
    // The name is the text lower-cased with "_label" appended.
    EXPECT_EQ (label.getName(), "save preset_label");
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick());
    parent.addAndMakeVisible (label);
    label.placeCentred (50.0f, 50.0f, 80.0f, 20.5f, juce::Font (12.0f));
    // placeCentred takes a centre, width and height: 50 - 80 / 2 = 10 and 50 - 20.5 / 2 = 39.75.
    EXPECT_EQ (label.getFloatBounds(), juce::Rectangle<float> (10.0f, 39.75f, 80.0f, 20.5f));
    // The font takes the label's height, 20.5, rather than the 12 it was passed with.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 20.5f);
    // The parent, not the label, is found at the label's centre, so the label takes no clicks.
    EXPECT_EQ (parent.getComponentAt (50, 50), &parent);
}

TEST (Tooltips, ShowAfterOneSecondAndHideOnLeaveOrPress)
{
    VontraDorvoTooltipButton button ("preset", "PRESET");
    button.setBounds (0, 0, 60, 20);
    VontraTooltipPopup tooltip ("tooltip", "Choose a preset", &button);
    // Constructing the popup with the button registers it as that button's tooltipPopup.
    ASSERT_EQ (button.tooltipPopup, &tooltip);
    EXPECT_FALSE (tooltip.isVisible());
    bool clicks = true, childClicks = true;
    tooltip.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    button.mouseEnter (mouseEvent (button, {}));
    // The tooltip waits about a second: still hidden 500 ms after entering, shown by 1300 ms.
    runMessages (500);
    EXPECT_FALSE (tooltip.isVisible()) << "not before a second has passed";
    runMessages (800);
    EXPECT_TRUE (tooltip.isVisible());

    // A left press hides the tooltip and stops the wait, so no later timer callback shows it
    // again.
    button.mouseDown (mouseEvent (button, leftButton));
    EXPECT_FALSE (tooltip.isVisible());
    runMessages (1200);
    EXPECT_FALSE (tooltip.isVisible()) << "pressing stops the wait";

    button.mouseEnter (mouseEvent (button, {}));
    runMessages (1300);
    EXPECT_TRUE (tooltip.isVisible());
    // Leaving hides the tooltip and stops the button's timer.
    button.mouseExit (mouseEvent (button, {}));
    EXPECT_FALSE (tooltip.isVisible());
    EXPECT_FALSE (button.isTimerRunning());
}

TEST (Tooltips, RightClickHidesTheTooltipButNeverClicks)
{
    provideIcon ("tooltiptest");
    VontraDorvoTopIconButton button ("tooltiptest");
    VontraTooltipPopup tooltip ("tooltip", "Tip", &button);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    tooltip.setVisible (true);
    // A right-button press and release hides the tooltip but must not reach onClick.
    button.mouseDown (mouseEvent (button, rightButton));
    button.mouseUp (mouseEvent (button, rightButton));
    EXPECT_FALSE (tooltip.isVisible());
    EXPECT_EQ (clicks, 0);
}

TEST (Tooltips, ButtonWithoutPopupRunsItsTimerHarmlessly)
{
    VontraDorvoTopToggleIconButton button ("nopopup");
    // With no tooltipPopup set, entering still starts the timer, and letting it expire must not
    // fail.
    button.mouseEnter (mouseEvent (button, {}));
    EXPECT_TRUE (button.isTimerRunning());
    runMessages (1200);
    button.mouseExit (mouseEvent (button, {}));
    EXPECT_FALSE (button.isTimerRunning());
}
