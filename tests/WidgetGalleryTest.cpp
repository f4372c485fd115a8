/*
 * Draws each widget in several states into one image and writes it as widget-gallery.png under
 * KESTROVAN_BINARY_DIR. Gallery owns an ARGB image with a caption column and five state columns.
 * buttonRow paints a button at rest, hovered, pressed and disabled, and optionally once more after
 * a callback moves it to another state. component paints any component with its children centred
 * in a cell. Artwork comes from the embedded image cache when a lookup succeeds and is otherwise
 * drawn by the helpers here, so the picture can be made in builds without embedded images. The
 * test checks only that the PNG was written and that the rows used fit in the 19 allocated.
 */
#include <gtest/gtest.h>

#include "DorvoEditablePopupValueLabel.h"
#include "DorvoHorizontalSliderWithPopup.h"
#include "EmbeddedImages.h"
#include "NewLookAndFeel.h"
#include "PopupValueLabel.h"
#include "SharedPngOnlyOnLed.h"
#include "VontraCentredLabel.h"
#include "VontraDorvoEditableGainRotarySlider.h"
#include "VontraDorvoEditableGateRotarySlider.h"
#include "VontraDorvoEditableTransposeRotarySlider.h"
#include "VontraDorvoLevelMeter.h"
#include "VontraDorvoLevelMeterIndicator.h"
#include "VontraDorvoPreviousNextButton.h"
#include "VontraDorvoTooltipButton.h"
#include "VontraDorvoTopIconButton.h"
#include "VontraDorvoTopMonoStereoIconButton.h"
#include "VontraDorvoTopToggleIconButton.h"
#include "VontraHyperLinkButton.h"
#include "VontraMidiMenu.h"
#include "VontraMinimalButton.h"
#include "VontraPngToggleButton.h"
#include "VontraSharedPngOnlyOnToggleButton.h"
#include "VontraSharedPngRotarySlider.h"
#include "VontraSharedPngToggleOneAssetButton.h"
#include "VontraTooltipPopup.h"
#include "WidgetTestSupport.h"

namespace
{
    // The image is 190 + 5 * 170 = 1040 px wide. Below a 40 px header each row takes 110 px, so 19
    // rows give a height of 40 + 19 * 110 = 2130 px.
    constexpr int cellWidth = 170, cellHeight = 110, captionWidth = 190;
    // Column headings, in the order buttonRow fills the columns.
    const char* const stateNames[] = { "rest", "hovered", "pressed", "disabled", "on / other" };

    /** Draws the widgets of the toolkit into a grid: one row per widget, one column per state. */
    class Gallery
    {
    public:
        // The image is declared before g, so it is built first and g draws into an existing image.
        // The true argument clears it before the background fill.
        Gallery (int rows) : image (juce::Image::ARGB, captionWidth + 5 * cellWidth, 40 + rows * cellHeight, true), g (image)
        {
            g.fillAll (juce::Colour (10, 10, 10));
            g.setFont (15.0f);
            g.setColour (juce::Colours::grey);
            for (int column = 0; column < 5; ++column)
                g.drawText (stateNames[column], captionWidth + column * cellWidth, 8, cellWidth, 24, juce::Justification::centred);
        }

        // Fits the text into up to three lines in the caption column, to the left of the grid.
        void caption (int row, const juce::String& text)
        {
            g.setColour (juce::Colours::grey);
            g.setFont (14.0f);
            g.drawFittedText (text, 8, top (row), captionWidth - 16, cellHeight, juce::Justification::centredLeft, 3);
        }

        /** Paints a component (with its children) centred in a cell. */
        void component (int row, int column, juce::Component& c)
        {
            // Restoring the saved state after each paint keeps one cell's origin and clip from
            // leaking into the next.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (cellOrigin (row, column, c.getWidth(), c.getHeight()));
            // The true argument makes the component ignore its own alpha level while it is
            // painted.
            c.paintEntireComponent (g, true);
        }

        /** Paints a button as it looks hovered and/or pressed. */
        template <typename ButtonType>
        void button (int row, int column, ButtonType& b, bool hovered, bool pressed)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (cellOrigin (row, column, b.getWidth(), b.getHeight()));
            // paintButton is called directly, outside the normal component paint path, so the clip
            // is narrowed to the button's bounds here.
            g.reduceClipRegion (b.getLocalBounds());
            // Passing the hover and pressed flags directly draws those looks without sending any
            // mouse events.
            b.paintButton (g, hovered, pressed);
        }

        template <typename ButtonType>
        void buttonRow (int row, const juce::String& text, ButtonType& b, std::function<void()> toOtherState = {})
        {
            caption (row, text);
            button (row, 0, b, false, false);
            button (row, 1, b, true, false);
            button (row, 2, b, true, true);
            // The button is enabled again after the disabled column, so the optional fifth column
            // shows it enabled.
            b.setEnabled (false);
            button (row, 3, b, false, false);
            b.setEnabled (true);
            // Without a callback, column 4 of the row stays empty.
            if (toOtherState)
            {
                toOtherState();
                button (row, 4, b, false, false);
            }
        }

        juce::Image image;

    private:
        // Row 0 starts at y = 40, just below the header.
        int top (int row) const { return 40 + row * cellHeight; }
        juce::Point<int> cellOrigin (int row, int column, int w, int h) const
        {
            // Centres a w by h widget in its cell. For example, a 140 x 34 button in row 0, column
            // 0 gets the origin (190 + 15, 40 + 38) = (205, 78).
            return { captionWidth + column * cellWidth + (cellWidth - w) / 2, top (row) + (cellHeight - h) / 2 };
        }

        juce::Graphics g;
    };

    // getCachedImage prints a line when a name is not found, and capturing stdout keeps that line
    // out of the test output. An invalid result falls back to the image drawn by makeSubstitute.
    juce::Image embeddedOr (const char* name, std::function<juce::Image()> makeSubstitute)
    {
        testing::internal::CaptureStdout();
        auto image = getCachedImage (name);
        testing::internal::GetCapturedStdout();
        return image.isValid() ? image : makeSubstitute();
    }

    juce::Image makeFilmstrip()
    {
        // 101 frames of 64 x 64 px are stacked vertically, for a height of 6464. The check of
        // realKnob below compares against this height.
        juce::Image strip (juce::Image::ARGB, 64, 64 * 101, true);
        juce::Graphics g (strip);
        for (int frame = 0; frame < 101; ++frame)
        {
            const auto centre = juce::Point<float> (32.0f, 32.0f + 64.0f * (float) frame);
            g.setColour (juce::Colour (60, 60, 60));
            g.fillEllipse (juce::Rectangle<float> (56.0f, 56.0f).withCentre (centre));
            // The angle sweeps from 0.75 pi at frame 0 to 2.25 pi at frame 100, a range of 270
            // degrees. At frame 50 it is 1.5 pi, where the sine is -1, so the line points straight
            // up because y grows downward.
            const auto angle = juce::MathConstants<float>::pi * (0.75f + 1.5f * (float) frame / 100.0f);
            g.setColour (juce::Colours::white);
            g.drawLine ({ centre, centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * 24.0f }, 3.0f);
        }
        return strip;
    }

    juce::Image makeTwoHalfSwitch()
    {
        // Two 40 x 60 halves are stacked. The indicator square is dark grey in the upper half (y
        // 30) and orange in the lower half (y 70).
        juce::Image image (juce::Image::ARGB, 40, 120, true);
        juce::Graphics g (image);
        for (int half = 0; half < 2; ++half)
        {
            g.setColour (juce::Colour (70, 70, 70));
            g.fillRoundedRectangle (4.0f, 4.0f + 60.0f * (float) half, 32.0f, 52.0f, 6.0f);
            g.setColour (half == 0 ? juce::Colours::darkgrey : juce::Colours::orange);
            g.fillRoundedRectangle (10.0f, (half == 0 ? 30.0f : 70.0f), 20.0f, 20.0f, 4.0f);
        }
        return image;
    }

    juce::Image makeDot (juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 30, 30, true);
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillEllipse (3.0f, 3.0f, 24.0f, 24.0f);
        return image;
    }

    // When no embedded image has this name, a drawn icon is put into juce::ImageCache under the
    // key that getCachedImageKey gives for the name.
    void provideIcon (const std::string& name)
    {
        testing::internal::CaptureStdout();
        const auto found = getCachedImage (name).isValid();
        testing::internal::GetCapturedStdout();
        if (found)
            return;
        // A gear-like mask stands in when the build embeds no icons.
        juce::Image icon (juce::Image::ARGB, 48, 48, true);
        juce::Graphics g (icon);
        g.setColour (juce::Colours::white);
        g.drawEllipse (8.0f, 8.0f, 32.0f, 32.0f, 6.0f);
        g.fillEllipse (20.0f, 20.0f, 8.0f, 8.0f);
        juce::ImageCache::addImageToCache (icon, getCachedImageKey (name));
    }
}

TEST (WidgetGallery, RendersEveryWidgetInEveryStateIntoAPicture)
{
    // The 19 rows allocated here are checked against the final row count at the end of the test.
    Gallery gallery (19);
    // row is the next empty row. The last paint of each row uses row++ to move on.
    int row = 0;

    VontraDorvoTooltipButton topButton ("preset", "PRESETS");
    topButton.setFloatBounds (0.0f, 0.0f, 140.0f, 34.0f);
    gallery.buttonRow (row++, "VontraDorvoTopButton / TooltipButton", topButton);

    provideIcon ("icon_settings");
    VontraDorvoTopIconButton iconButton ("settings");
    iconButton.setFloatBounds (0.0f, 0.0f, 50.0f, 50.0f);
    gallery.buttonRow (row++, "VontraDorvoTopIconButton (icon tinted)", iconButton);

    provideIcon ("icon_tuner");
    VontraDorvoTopToggleIconButton toggleIcon ("tuner");
    toggleIcon.setFloatBounds (0.0f, 0.0f, 50.0f, 50.0f);
    gallery.buttonRow (row++, "VontraDorvoTopToggleIconButton (on: bright)", toggleIcon,
                       [&] { toggleIcon.setToggleState (true, juce::dontSendNotification); });

    VontraDorvoTopMonoStereoIconButton monoStereo ("mono");
    monoStereo.setFloatBounds (0.0f, 0.0f, 60.0f, 50.0f);
    gallery.buttonRow (row++, "MonoStereoIconButton (stereo; on: mono)", monoStereo,
                       [&] { monoStereo.setToggleState (true, juce::dontSendNotification); });

    VontraDorvoPreviousNextButton previous (false), next (true);
    previous.setFloatBounds (0.0f, 0.0f, 50.0f, 50.0f);
    next.setFloatBounds (0.0f, 0.0f, 50.0f, 50.0f);
    gallery.buttonRow (row++, "PreviousNextButton (previous; other: next)", previous);
    // The buttonRow call has already advanced row, so row - 1 puts the next button into column 4
    // of the same row.
    gallery.button (row - 1, 4, next, false, false);

    VontraHyperLinkButton link ("link", "www.vontradsp.example");
    link.setFloatBounds (0.0f, 0.0f, 165.0f, 30.0f);
    gallery.buttonRow (row++, "VontraHyperLinkButton (hover: underlined)", link);

    VontraMinimalButton minimal ("CANCEL");
    minimal.setFloatBounds (0.0f, 0.0f, 130.0f, 40.0f);
    gallery.buttonRow (row++, "VontraMinimalButton", minimal);

    VontraMidiLearnButton learn ("learn");
    learn.setFloatBounds (0.0f, 0.0f, 110.0f, 24.0f);
    gallery.buttonRow (row++, "VontraMidiLearnButton", learn);

    // Menu, tooltip, labels and pop-ups.
    gallery.caption (row, "VontraMidiMenu, VontraTooltipPopup, VontraCentredLabel");
    VontraMidiMenu menu ("gain Midi Menu");
    // The fractional position exercises the offset kept by setFloatBounds.
    menu.setFloatBounds (0.25f, 0.5f, 115.0f, 50.0f);
    menu.label.setText ("C7", juce::dontSendNotification);
    menu.setVisible (true);
    gallery.component (row, 0, menu);
    // The same menu is painted again with the "---" text for the second column.
    menu.label.setText ("---", juce::dontSendNotification);
    gallery.component (row, 1, menu);
    VontraTooltipPopup tooltip ("tooltip", "Open the tuner", nullptr);
    tooltip.setFloatBounds (0.0f, 0.0f, 150.0f, 26.0f);
    gallery.component (row, 2, tooltip);
    auto fonts = VontraFonts::getSharedInstance();
    VontraCentredLabel label ("Save preset");
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.placeCentred (75.0f, 15.0f, 150.0f, 30.0f, (*fonts)[14]);
    label.setVisible (true);
    gallery.component (row++, 3, label);

    gallery.caption (row, "PopupValueLabel, Dorvo editable pop-ups (1 and 2 decimals)");
    PopupValueLabel plain;
    plain.setFloatBounds (0.0f, 0.0f, 80.0f, 30.0f);
    plain.valueLabel.setText ("4.2", juce::dontSendNotification);
    plain.valueLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    plain.valueLabel.setVisible (true);
    gallery.component (row, 0, plain);
    DorvoEditablePopupValueLabel editable;
    editable.setFloatBounds (0.0f, 0.0f, 80.0f, 30.0f);
    editable.setValue (-12.57f);
    editable.valueLabel.setVisible (true);
    gallery.component (row, 1, editable);
    DorvoEditablePopupValueLabel two;
    two.decimals = 2;
    two.setFloatBounds (0.0f, 0.0f, 80.0f, 30.0f);
    two.setValue (0.999f);
    two.valueLabel.setVisible (true);
    gallery.component (row++, 2, two);

    // Flat knobs.
    gallery.caption (row, "Flat knobs: gain, gate, transpose (rest; disabled in column 4)");
    VontraDorvoEditableGainRotarySlider gain ("gain", 1);
    gain.setRange (-12.0, 12.0);
    gain.setValue (3.0);
    gain.setFloatBounds (0.0f, 0.0f, 90.0f, 90.0f);
    gallery.component (row, 0, gain);
    VontraDorvoEditableGateRotarySlider gate ("gate", 1);
    gate.setRange (-100.0, 0.0);
    gate.setValue (-100.0);
    gate.setFloatBounds (0.0f, 0.0f, 90.0f, 90.0f);
    gallery.component (row, 1, gate);
    VontraDorvoEditableTransposeRotarySlider transpose ("transpose", 1);
    transpose.setRange (-12.0, 12.0, 1.0);
    transpose.setValue (5.0);
    transpose.setFloatBounds (0.0f, 0.0f, 90.0f, 90.0f);
    gallery.component (row, 2, transpose);
    gain.setEnabled (false);
    gallery.component (row, 3, gain);
    gain.setEnabled (true);
    // Column 4 shows the knob with its editor open. hideEditor(true) then closes it and discards
    // the typed text.
    gain.startEditing();
    gallery.component (row++, 4, gain);
    gain.valuePopup.editLabel.hideEditor (true);

    gallery.caption (row, "Flat slider with pop-up (0, 0.5, 1; disabled; pop-up)");
    DorvoHorizontalSliderWithPopup mix ("mix");
    mix.setRange (0.0, 1.0);
    mix.setFloatBounds (0.0f, 0.0f, 150.0f, 30.0f);
    for (int column = 0; column < 3; ++column)
    {
        // The columns get the values 0, 0.5 and 1.0.
        mix.setValue (column * 0.5);
        gallery.component (row, column, mix);
    }
    mix.setEnabled (false);
    gallery.component (row, 3, mix);
    mix.setEnabled (true);
    // Column 4 reuses the editable pop-up label from the previous row.
    gallery.component (row++, 4, editable);

    // Meters.
    gallery.caption (row, "Level meter from the left: -60, -30, -6 dB, clip; indicator");
    VontraDorvoLevelMeter leftMeter (true);
    leftMeter.setFloatBounds (0.0f, 0.0f, 160.0f, 22.0f);
    for (const auto& [column, decibels] : { std::pair { 0, -60.0f }, { 1, -30.0f }, { 2, -6.0f } })
    {
        VontraDorvoLevelMeter meter (true);
        meter.setFloatBounds (0.0f, 0.0f, 160.0f, 22.0f);
        // decibelsToGain turns the dB figure into linear gain: -60 dB gives 0.001, -30 dB about
        // 0.0316, and -6 dB about 0.501.
        meter.setLevel (juce::Decibels::decibelsToGain (decibels));
        gallery.component (row, column, meter);
    }
    leftMeter.setLevel (1.0f);
    gallery.component (row, 3, leftMeter);
    VontraDorvoLevelMeterIndicator indicator;
    indicator.setFloatBounds (0.0f, 0.0f, 160.0f, 22.0f);
    gallery.component (row++, 4, indicator);

    gallery.caption (row, "Level meter from the right: -54, -30, -6 dB, clip");
    // The last entry is 0 dB, a gain of 1.0, which the caption calls clip.
    for (const auto& [column, decibels] : { std::pair { 0, -54.0f }, { 1, -30.0f }, { 2, -6.0f }, { 3, 0.0f } })
    {
        VontraDorvoLevelMeter meter (false);
        meter.setFloatBounds (0.0f, 0.0f, 160.0f, 22.0f);
        meter.setLevel (juce::Decibels::decibelsToGain (decibels));
        gallery.component (row, column, meter);
    }
    ++row;

    // Image widgets (embedded artwork when the build has it).
    auto filmstrip = embeddedOr ("kestrovan_power_amp_knob", makeFilmstrip);
    // The drawn strip is exactly 64 * 101 px tall, so a taller image means embedded artwork. In
    // that case 324 is used as the frame height.
    const bool realKnob = filmstrip.getHeight() > 64 * 101;
    gallery.caption (row, "Filmstrip knob: min, 25 %, 75 %, max; disabled");
    VontraSharedPngRotarySlider knob ("power amp knob", 101);
    knob.width = filmstrip.getWidth();
    knob.height = realKnob ? 324 : 64;
    knob.setRange (0.0, 10.0);
    knob.setSharedImage (&filmstrip);
    knob.setFloatBounds (0.0f, 0.0f, 90.0f, 90.0f);
    // With 101 frames over the range 0 to 10, these values show frames 0, 25, 75 and 100. Column 3
    // is painted after the loop, disabled at the last value.
    for (const auto& [column, value] : { std::pair { 0, 0.0 }, { 1, 2.5 }, { 2, 7.5 }, { 4, 10.0 } })
    {
        knob.setValue (value, juce::sendNotificationSync);
        gallery.component (row, column, knob);
    }
    knob.setEnabled (false);
    gallery.component (row++, 3, knob);

    auto switchImage = embeddedOr ("kestrovan_switch", makeTwoHalfSwitch);
    gallery.caption (row, "One-image switch: off, on, disabled while on, inverted");
    VontraSharedPngToggleOneAssetButton oneImage ("switch", false);
    oneImage.setSharedImage (&switchImage);
    oneImage.setFloatBounds (0.0f, 0.0f, 46.0f, 100.0f);
    gallery.component (row, 0, oneImage);
    oneImage.setToggleState (true, juce::dontSendNotification);
    gallery.component (row, 1, oneImage);
    oneImage.setEnabled (false);
    // Disabled while on. The image tests expect a switch in this state to draw its off half.
    gallery.component (row, 3, oneImage);
    VontraSharedPngToggleOneAssetButton invertedSwitch ("inverted", false);
    // An inverted switch that is not toggled shows the lower half, as the image tests check.
    invertedSwitch.inverted = true;
    invertedSwitch.setSharedImage (&switchImage);
    invertedSwitch.setFloatBounds (0.0f, 0.0f, 46.0f, 100.0f);
    gallery.component (row++, 4, invertedSwitch);

    auto ledImage = embeddedOr ("kestrovan_diode", [] { return makeDot (juce::Colours::red); });
    gallery.caption (row, "LED off / lit; only-on switch off / on; two-image switch off / on");
    SharedPngOnlyOnLed led ("led");
    led.setSharedImage (&ledImage);
    led.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    gallery.component (row, 0, led);
    led.lit = true;
    gallery.component (row, 1, led);
    auto boost = embeddedOr ("kestrovan_boost_switch", [] { return makeDot (juce::Colours::orange); });
    VontraSharedPngOnlyOnToggleButton onlyOn ("boost");
    onlyOn.setSharedImage (&boost);
    onlyOn.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    onlyOn.setToggleState (true, juce::dontSendNotification);
    gallery.component (row, 2, onlyOn);
    VontraPngToggleButton twoImages ("studio");
    // This toggle holds its two images by value, unlike the shared-image widgets above.
    twoImages.offImage = makeDot (juce::Colours::darkgrey);
    twoImages.onImage = embeddedOr ("headphones_3", [] { return makeDot (juce::Colours::lime); });
    twoImages.setFloatBounds (0.0f, 0.0f, 40.0f, 40.0f);
    gallery.component (row, 3, twoImages);
    twoImages.setToggleState (true, juce::dontSendNotification);
    gallery.component (row++, 4, twoImages);

    gallery.caption (row, "Corner resizer (rest, over, dragging)");
    NewLookAndFeel lookAndFeel;
    for (int column = 0; column < 3; ++column)
    {
        juce::Image corner (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (corner);
        // The last two arguments are the mouse-over and dragging flags, so column 1 shows hover
        // and column 2 shows dragging.
        lookAndFeel.drawCornerResizer (g, 40, 40, column == 1, column == 2);
        juce::Graphics target (gallery.image);
        // The corner is drawn straight into the gallery image. The offsets (170 - 40) / 2 = 65 and
        // (110 - 40) / 2 = 35 centre the 40 x 40 picture in its cell.
        target.drawImageAt (corner, captionWidth + column * cellWidth + 65, 40 + row * cellHeight + 35);
    }
    ++row;

    const auto file = juce::File (KESTROVAN_BINARY_DIR).getChildFile ("widget-gallery.png");
    // juce::FileOutputStream writes after any existing content, so the old file is removed first.
    // That also means existsAsFile can only pass if this run wrote the file.
    file.deleteFile();
    {
        // The stream lives in an inner scope, so it is flushed and closed before the file is
        // checked.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (gallery.image, out));
    }
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_LE (row, 19);
}
