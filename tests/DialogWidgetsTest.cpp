/*
 * Checks the dialog widgets through what they report and what they paint: the popup-window
 * button's name, caption, clipped outline, state fills and rendered pixels; the text editor's
 * length cap, password character and layout flags; and the dialog look-and-feel's field background
 * and popup-menu items. Expected colours are entries of the shared VontraColors palette. Rendered
 * images are inspected with the render, near and countPixels helpers from WidgetTestSupport. Each
 * test builds its own widgets, so only the palette is shared between tests.
 */
#include <gtest/gtest.h>

#include "DorvoSavePresetWindowLookAndFeel.h"
#include "VontraDorvoPopupWindowButton.h"
#include "VontraTextEditor.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

TEST (DialogWidgets, ButtonOutlineHasItsBottomRightCornerCutByAQuarterOfItsHeight)
{
    VontraDorvoPopupWindowButton button ("SAVE", "S A V E");
    // The x position is fractional, but the outline is checked in local coordinates, so the 10.5
    // offset must not leak into it.
    button.setFloatBounds (10.5f, 4.0f, 160.0f, 40.0f);

    EXPECT_EQ (button.getName(), "SAVE");
    EXPECT_EQ (button.getShownText(), "S A V E");

    const auto& outline = button.getOutline();
    const auto local = button.getLocalFloatBounds();
    // The outline's bounding box still equals the full 160 by 40 local bounds, so the cut removes
    // area without shrinking the box.
    EXPECT_EQ (outline.getBounds(), local);
    // 10 px (h / 4) cut off the bottom-right corner, the other three corners kept.
    EXPECT_FALSE (outline.contains (local.getRight() - 2.0f, local.getBottom() - 2.0f));
    // The cut runs from (150, 40) to (160, 30), along the line x + y = 190. The point (158, 38)
    // sums to 196 and falls outside, while (148, 39) sums to 187 and stays inside.
    EXPECT_TRUE (outline.contains (local.getRight() - 12.0f, local.getBottom() - 1.0f));
    EXPECT_TRUE (outline.contains (local.getX() + 1.0f, local.getBottom() - 1.0f));
    EXPECT_TRUE (outline.contains (local.getRight() - 1.0f, local.getY() + 1.0f));
}

TEST (DialogWidgets, ButtonFillShowsItsState)
{
    const auto palette = VontraColors::getSharedInstance();
    VontraDorvoPopupWindowButton plain ("CANCEL", "C A N C E L");

    // Enabled, the three combinations of hover and press each map to their own palette entry.
    EXPECT_EQ (plain.getFillColour (false, false), palette->get (146));
    EXPECT_EQ (plain.getFillColour (true, false), palette->get (145));
    EXPECT_EQ (plain.getFillColour (true, true), palette->get (144));
    plain.setEnabled (false);
    // Disabled takes precedence: even hovered and pressed, the fill is a fourth entry.
    EXPECT_EQ (plain.getFillColour (true, true), palette->get (147));

    // A custom colour is dimmed or brightened by state and drawn at 70 % opacity.
    VontraDorvoPopupWindowButton custom ("DELETE", "D E L E T E");
    const auto red = palette->get (162);
    custom.setCustomColour (red);
    // The brightness field is the factor applied to the custom colour's brightness for that state.
    // The disabled case uses 0.3 although over and down are true, so being disabled wins over the
    // pointer state.
    struct Case { bool enabled, over, down; float brightness; };
    for (const auto& c : { Case { true, false, false, 0.8f }, Case { true, true, false, 0.9f },
                           Case { true, true, true, 1.2f }, Case { false, true, true, 0.3f } })
    {
        custom.setEnabled (c.enabled);
        const auto fill = custom.getFillColour (c.over, c.down);
        EXPECT_NEAR (fill.getFloatAlpha(), 0.7f, 0.01f);
        // The expected brightness is clamped at 1, so a pressed fill saturates. For example, a
        // brightness of 0.9 times 1.2 gives 1.08, which is expected as 1.0.
        EXPECT_NEAR (fill.getBrightness(), juce::jmin (1.0f, red.getBrightness() * c.brightness), 0.01f);
        // Only brightness and alpha move with state; the hue of the custom colour is kept.
        EXPECT_NEAR (fill.getHue(), red.getHue(), 0.01f);
    }
}

TEST (DialogWidgets, ButtonDrawsItsFillAndDimsItsCaptionWhenDisabled)
{
    const auto palette = VontraColors::getSharedInstance();
    VontraDorvoPopupWindowButton button ("SAVE", "S A V E");
    button.setFloatBounds (0.0f, 0.0f, 160.0f, 40.0f);

    auto image = render (button);
    // Pixel (4, 4) lies inside the outline, clear of the caption and the cut corner, so it shows
    // the idle fill alone.
    EXPECT_TRUE (near (image.getPixelAt (4, 4), palette->get (146)));
    // More than 20 pixels within a tolerance of 20 of entry 9 shows that the caption is drawn in
    // that colour.
    EXPECT_GT (countPixels (image, [&] (juce::Colour c) { return near (c, palette->get (9), 20); }), 20);

    button.setEnabled (false);
    image = render (button);
    // When disabled, no pixel comes near that colour, so the dimmed caption leaves the tolerance
    // entirely.
    EXPECT_EQ (countPixels (image, [&] (juce::Colour c) { return near (c, palette->get (9), 20); }), 0);
}

TEST (DialogWidgets, NameFieldStopsTypingAndPastingAt35Characters)
{
    VontraTextEditor field ("preset name text editor", false);
    field.setSize (300, 30);

    EXPECT_EQ (field.getName(), "preset name text editor");
    EXPECT_EQ (field.getPasswordCharacter(), 0);
    EXPECT_EQ (field.getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_FALSE (field.isMultiLine());

    const juce::String forty = juce::String::repeatedString ("abcd", 10);
    // A 40-character insert is cut to its first 35 characters, not refused whole.
    field.insertTextAtCaret (forty); // what a paste does
    EXPECT_EQ (field.getText(), forty.substring (0, 35));

    field.insertTextAtCaret ("more");
    // Once the field is at the cap, further inserts are dropped rather than appended.
    EXPECT_EQ (field.getText().length(), 35);

    // Typing stops there too.
    field.clear();
    // Each key press types one 'x'; the last five are refused.
    for (int i = 0; i < 40; ++i)
        field.keyPressed (juce::KeyPress ('x', {}, 'x'));
    EXPECT_EQ (field.getText(), juce::String::repeatedString ("x", 35));

    // Text the program puts in is shown whole.
    field.setText (forty, juce::dontSendNotification);
    // setText is not limited, so the cap applies only to text entered through the caret.
    EXPECT_EQ (field.getText(), forty);
}

TEST (DialogWidgets, PasswordFieldHidesItsCharacters)
{
    VontraTextEditor field ("secret", true);
    // A true second argument makes the field mask its text with this character.
    EXPECT_EQ (field.getPasswordCharacter(), (juce::juce_wchar) 0x2022);
}

TEST (DialogWidgets, DialogLookFillsTheFieldFlatAndShowsMenuItemsUpToTheirFirstUnderscore)
{
    const auto palette = VontraColors::getSharedInstance();
    DorvoSavePresetWindowLookAndFeel look;

    VontraTextEditor field ("name", false);
    // The look is set before rendering so that the field's background comes from it. It is
    // detached at the end of this block so the field no longer refers to it.
    field.setLookAndFeel (&look);
    field.setSize (200, 30);
    const auto image = render (field);
    EXPECT_TRUE (near (image.getPixelAt (1, 1), palette->get (164)));
    // Opposite corners carry the same entry, which shows a flat fill with no border or gradient at
    // the edges.
    EXPECT_TRUE (near (image.getPixelAt (199, 29), palette->get (164)));
    field.setLookAndFeel (nullptr);

    // An item "Paste_extra" shows only "Paste": the same pixels as an item "Paste".
    auto drawItem = [&] (const juce::String& text, bool highlighted)
    {
        // The image is cleared to transparent, so any difference between two items can only come
        // from what drawPopupMenuItem paints.
        juce::Image item (juce::Image::ARGB, 120, 24, true);
        juce::Graphics g (item);
        look.drawPopupMenuItem (g, { 0, 0, 120, 24 }, false, true, highlighted, false, false, text, {}, nullptr, nullptr);
        return item;
    };
    const auto cut = drawItem ("Paste_extra", false), whole = drawItem ("Paste", false);
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            differing += cut.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
    // Zero differing pixels shows that the text from the first underscore on is never drawn.
    EXPECT_EQ (differing, 0);

    EXPECT_TRUE (near (whole.getPixelAt (1, 1), palette->get (114)));
    // The field's context menu is sized to be read.
    int itemWidth = 0, itemHeight = 0;
    look.getIdealPopupMenuItemSize ("Paste", false, 0, itemWidth, itemHeight);
    EXPECT_GE (itemHeight, 24);
    // A highlighted item paints a different background entry than the unhighlighted one checked
    // above.
    EXPECT_TRUE (near (drawItem ("Copy", true).getPixelAt (1, 1), palette->get (113)));
}
