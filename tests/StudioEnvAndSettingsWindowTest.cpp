#include <gtest/gtest.h>

#include "StudioEnvButton2.h"
#include "VontraStandaloneSettingsWindow.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

TEST (StudioEnvironmentButton, FrameAndIconTakeTheStateColour)
{
    juce::ScopedJuceInitialiser_GUI gui;
    StudioEnvButton2 button;
    const auto palette = VontraColors::getSharedInstance();

    struct Case { bool down, over, on; int entry; };
    const Case cases[] { { true, false, false, 128 }, { false, true, true, 129 }, { false, true, false, 130 },
                         { false, false, true, 131 }, { false, false, false, 132 } };
    for (const auto& c : cases)
        EXPECT_EQ (button.stateColour (c.down, c.over, c.on), palette->get (c.entry)) << "entry " << c.entry;

    // At rest and on, the headphones icon is drawn in the "on" colour.
    button.setFloatBounds (0.0f, 0.0f, 60.0f, 60.0f);
    button.setToggleState (true, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    juce::Graphics g (image);
    button.paint (g);
    EXPECT_GT (countPixels (image, [&] (juce::Colour colour) { return colour.getAlpha() > 200 && near (colour, palette->get (131), 8); }), 100);
}

TEST (StandaloneSettingsWindow, OutsideTheProgramNoSelectorIsBuilt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TreeProcessor processor;
    VontraStandaloneSettingsWindow window (processor.tree);
    window.createDeviceSelector();
    EXPECT_EQ (window.getDeviceSelector(), nullptr);
}

TEST (StandaloneSettingsWindow, RowsScaleWithTheEditorHeightOrItsWidthWhenUpright)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TreeProcessor processor;

    struct Case { int editorWidth, editorHeight; float scale; };
    const Case cases[] { { 1250, 706, 0.85f * 706.0f }, { 700, 1000, 1.35f * 700.0f } };

    for (const auto& c : cases)
    {
        juce::Component editor;
        editor.setSize (c.editorWidth, c.editorHeight);
        VontraStandaloneSettingsWindow window (processor.tree);
        editor.addAndMakeVisible (window);
        window.setFloatBounds (100.0f, 50.0f, 600.0f, 540.0f);

        const auto row = 0.045f * c.scale;
        const auto gap = 0.02f * c.scale;
        EXPECT_EQ (window.getMuteToggle().getHeight(), (int) row) << c.editorWidth;
        EXPECT_EQ (window.getMuteToggle().getY(), (int) (gap + row / 2.0f - row / 2.0f)) << c.editorWidth;
        EXPECT_EQ (window.getMuteToggle().getX(), (int) (0.25f * 600.0f));
    }
}
