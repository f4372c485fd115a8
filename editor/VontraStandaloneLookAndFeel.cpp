/*
 * Gives the standalone settings window its look. The constructor maps stock JUCE colour ids to the
 * shared palette, and the overrides redraw buttons, tick boxes, menu items, combo boxes and level
 * meters. Text and toggle buttons both go through drawStandaloneButton, which paints background,
 * state overlay and caption in one pass, so drawButtonText draws nothing. Combo boxes and meters
 * reuse one cut-corner path, like the pop-up panels' chamfer.
 */
#include "VontraStandaloneLookAndFeel.h"

VontraStandaloneLookAndFeel::VontraStandaloneLookAndFeel()
{
    // Stock widgets drawn with this look read these colour ids, so labels, lists, scroll bars,
    // combo text and menus take the shared palette.
    setColour (juce::ResizableWindow::backgroundColourId, colours->get (0));
    setColour (juce::Label::textColourId, colours->get (9));
    setColour (juce::ListBox::textColourId, colours->get (9));
    setColour (juce::ListBox::backgroundColourId, colours->get (60));
    setColour (juce::ListBox::outlineColourId, colours->get (60));
    setColour (juce::ScrollBar::thumbColourId, colours->get (81));
    setColour (juce::ComboBox::textColourId, colours->get (9));
    setColour (juce::PopupMenu::backgroundColourId, colours->get (2));
}

void VontraStandaloneLookAndFeel::drawStandaloneButton (juce::Graphics& g, float width, float height,
                                                        const juce::String& name, bool enabled,
                                                        bool highlighted, bool down, bool toggled)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, width, height);
    const auto corner = 0.2f * height;

    g.setColour (colours->get (enabled ? 35 : 36));
    g.fillRoundedRectangle (area, corner);

    auto text = name;
    juce::Colour overlay;

    // Compares the raw name, so only a toggled button named exactly "M U T E" gets the MUTED
    // caption and red overlay, whose shade steps with pressed, hovered and idle.
    if (name == "M U T E" && toggled)
    {
        // The muted input is the one state the user must not miss: it turns red.
        text = "M U T E D";
        overlay = colours->get (down ? 53 : highlighted ? 52 : 51);
    }
    else
    {
        // Otherwise palette colour 1 goes over the base at 0.8 alpha when pressed or toggled, 0.4
        // when hovered and 0.1 at rest.
        const auto alpha = (down || toggled) ? 0.8f : highlighted ? 0.4f : 0.1f;
        overlay = colours->get (1).withAlpha (alpha);
    }

    g.setColour (overlay);
    g.fillRoundedRectangle (area, corner);

    g.setColour (! enabled ? colours->get (12)
                           : (highlighted || down || toggled) ? colours->get (9) : colours->get (10));
    g.setFont (fonts->get (14).withHeight (0.45f * height));
    g.drawText (text.toUpperCase(), area, juce::Justification::centred, true);
}

void VontraStandaloneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool highlighted, bool down)
{
    // The colour argument is ignored and toggled is passed as false, so text buttons never take
    // the MUTED branch.
    drawStandaloneButton (g, (float) button.getWidth(), (float) button.getHeight(), button.getName(),
                          button.isEnabled(), highlighted, down, false);
}

void VontraStandaloneLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
    // The background step draws the text.
}

void VontraStandaloneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                    bool highlighted, bool down)
{
    drawStandaloneButton (g, (float) button.getWidth(), (float) button.getHeight(), button.getName(),
                          button.isEnabled(), highlighted, down, button.getToggleState());
}

void VontraStandaloneLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                               bool ticked, bool, bool highlighted, bool down)
{
    g.setColour (colours->get (down ? 33 : highlighted ? 34 : 35));
    g.fillRoundedRectangle (juce::Rectangle<float> (x, y, w, h).reduced (0.1f * h), 0.12f * h);

    if (! ticked)
        return;

    // For a 20 x 20 box at the origin the points are (5.6, 10), (9, 13) and (14.4, 7): a short
    // stroke down, then a longer one up.
    juce::Path tick;
    tick.startNewSubPath (x + 0.28f * h, y + 0.5f * h);
    tick.lineTo (x + 0.45f * w, y + 0.65f * h);
    tick.lineTo (x + w - 0.28f * h, y + 0.35f * h);

    g.setColour (colours->get (9));
    g.strokePath (tick, juce::PathStrokeType (0.07f * h, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void VontraStandaloneLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                                     bool highlighted, bool ticked, bool, const juce::String& text,
                                                     const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    g.setColour (colours->get (highlighted || ticked ? 1 : 2));
    g.fillRect (area);

    auto shown = text;

    // Text containing "category" is shown only up to its first underscore, so "Bass_category"
    // shows "Bass", and an arrow is drawn at the right.
    if (text.contains ("category"))
    {
        shown = text.upToFirstOccurrenceOf ("_", false, false);

        const auto a = 0.3f * h;
        // For a 20-pixel row, a = 6: the arrow starts 6.48 px left of the right edge, points 2.88
        // px from it, and spans 7 to 13 px down the row.
        const auto x0 = (float) area.getX() + w - 0.6f * a - 0.48f * a;
        const auto y0 = (float) area.getY() + (h - a) / 2.0f;
        juce::Path arrow;
        arrow.startNewSubPath (x0, y0);
        arrow.lineTo (x0 + 0.6f * a, y0 + a / 2.0f);
        arrow.lineTo (x0, y0 + a);

        g.setColour (colours->get (ticked || highlighted ? 9 : 11));
        g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (colours->get (ticked || highlighted ? 9 : 11));
    g.setFont (fonts->get (14).withHeight (0.5f * h));
    // Inset by 2 px on each side; drawFittedText keeps the caption on one line, shrinking or
    // truncating it to fit.
    const auto textArea = area.toFloat().withTrimmedLeft (2.0f).withTrimmedTop (2.0f)
                              .withWidth (w - 4.0f).withHeight (h - 4.0f);
    g.drawFittedText (shown, textArea.toNearestInt(), juce::Justification::centred, 1);
}

juce::Font VontraStandaloneLookAndFeel::getPopupMenuFont()
{
    return fonts->get (14).withHeight (17.0f);
}

juce::Path VontraStandaloneLookAndFeel::cutCornerShape (float left, float top, float right, float bottom, float cut)
{
    juce::Path shape;
    shape.startNewSubPath (left, top);
    shape.lineTo (right, top);
    shape.lineTo (right, bottom - cut);
    shape.lineTo (right - cut, bottom);
    shape.lineTo (left, bottom);
    shape.closeSubPath();
    return shape;
}

void VontraStandaloneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                                juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    g.setColour (colours->get (box.isPopupActive() ? 1 : 60));
    // A quarter of the height is cut from the bottom-right corner; the fill switches to colour 1
    // while the list is open.
    g.fillPath (cutCornerShape (0.0f, 0.0f, w, h, 0.25f * h));
}

juce::Font VontraStandaloneLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return fonts->get (14).withHeight (0.52f * (float) box.getHeight());
}

void VontraStandaloneLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = (float) box.getWidth();
    label.setBounds (juce::Rectangle<float> (0.2f * w, 0.0f, 0.6f * w, (float) box.getHeight()).toNearestInt());
    label.setColour (juce::Label::textColourId, colours->get (box.isPopupActive() ? 9 : 10));
    label.setFont (getComboBoxFont (box));
}

void VontraStandaloneLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    const auto w = (float) width, h = (float) height;
    const auto cut = 0.1f * h, top = 0.3f * h, bottom = 0.7f * h;

    g.setColour (colours->get (86));
    g.fillPath (cutCornerShape (0.0f, top, w, bottom, cut));

    // Levels above 1 clamp to the full width; zero or negative levels draw only the background
    // track.
    const auto filled = juce::jmin (w, w * level);
    if (filled <= 0.0f)
        return;

    // At 1 or more the fill is firebrick; below that its alpha is three times the level, capped at
    // 1, so 0.2 gives 0.6 and levels from about 0.34 are fully opaque.
    if (level >= 1.0f)
        g.setColour (juce::Colours::firebrick);
    else
        g.setColour (colours->get (85).withAlpha (juce::jmin (1.0f, 3.0f * filled / w)));

    g.fillPath (cutCornerShape (0.0f, top, filled, bottom, cut));
}
