#include <gtest/gtest.h>

#include "VontraBackgroundVeil.h"
#include "VontraPopupWindow.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

namespace
{
    /** An editor-sized parent holding one pop-up. */
    struct PopupInEditor
    {
        PopupInEditor (int width, int height, juce::Rectangle<float> popupBounds)
        {
            editor.setSize (width, height);
            editor.addChildComponent (popup);
            popup.setFloatBounds (popupBounds);
        }

        juce::Component editor;
        VontraPopupWindow popup;
    };
}

TEST (PopupWindow, QuitButtonHidesTheWindowThenCallsOnCloseOnce)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PopupInEditor fixture (1250, 706, { 100.0f, 100.0f, 400.0f, 300.0f });
    auto& popup = fixture.popup;

    int closes = 0;
    bool visibleWhenClosed = true;
    popup.onClose = [&] { ++closes; visibleWhenClosed = popup.isVisible(); };

    popup.open();
    ASSERT_TRUE (popup.isVisible());
    popup.getQuitButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (visibleWhenClosed);
    EXPECT_FALSE (popup.isVisible());
}

TEST (PopupWindow, OpeningShowsThenCallsOnShowThenPopupShown)
{
    struct RecordingPopup : VontraPopupWindow
    {
        void popupShown() override { calls.add ("popupShown:" + juce::String ((int) isVisible())); }
        juce::StringArray calls;
    };

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component editor;
    editor.setSize (1250, 706);
    RecordingPopup popup;
    editor.addChildComponent (popup);
    popup.onShow = [&] { popup.calls.add ("onShow:" + juce::String ((int) popup.isVisible())); };

    popup.open();
    EXPECT_EQ (popup.calls.joinIntoString (","), "onShow:1,popupShown:1");
}

TEST (PopupWindow, ChamferAndQuitButtonFollowTheEditorSize)
{
    juce::ScopedJuceInitialiser_GUI gui;

    // Whatever the pop-up's own size, in a 1250 x 706 editor the cut corner is
    // 0.01 x 1250 and the quit button 0.04 x 706, inset 0.3 of its side.
    for (auto bounds : { juce::Rectangle<float> (100.0f, 100.0f, 400.0f, 300.0f),
                         juce::Rectangle<float> (10.5f, 20.25f, 900.0f, 500.0f) })
    {
        PopupInEditor fixture (1250, 706, bounds);
        const auto local = fixture.popup.getLocalFloatBounds();
        const auto outline = fixture.popup.getOutline().getBounds();
        EXPECT_NEAR (outline.getWidth(), bounds.getWidth(), 1.0e-3f);

        // The bottom edge stops 12.5 px before the right edge.
        EXPECT_FALSE (fixture.popup.getOutline().contains (local.getRight() - 2.0f, local.getBottom() - 2.0f));
        EXPECT_TRUE (fixture.popup.getOutline().contains (local.getRight() - 14.0f, local.getBottom() - 1.0f));

        const auto quit = fixture.popup.getQuitButton().getFloatBounds();
        EXPECT_NEAR (quit.getWidth(), 28.24f, 0.01f);
        EXPECT_NEAR (local.getRight() - quit.getRight(), 8.472f, 0.01f);
        EXPECT_NEAR (quit.getY() - local.getY(), 8.472f, 0.01f);
    }
}

TEST (PopupWindow, WithoutParentTheQuitButtonFollowsTheWindowHeight)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VontraPopupWindow popup;
    popup.setFloatBounds (0.0f, 0.0f, 300.0f, 200.0f);
    EXPECT_NEAR (popup.getQuitButton().getFloatBounds().getWidth(), 12.0f, 1.0e-3f);
}

TEST (BackgroundVeil, PressAnywhereCallsOnClickAndPaintsTranslucentBlack)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VontraBackgroundVeil veil;
    veil.setFloatBounds (0.0f, 0.0f, 100.0f, 50.0f);
    int clicks = 0;
    veil.onClick = [&] { ++clicks; };
    veil.mouseDown (mouseEvent (veil, leftButton));
    EXPECT_EQ (clicks, 1);

    juce::Image image (juce::Image::ARGB, 100, 50, true);
    juce::Graphics g (image);
    veil.paint (g);
    EXPECT_NEAR (image.getPixelAt (0, 0).getFloatAlpha(), 0.7f, 0.01f);
    EXPECT_NEAR (image.getPixelAt (99, 49).getFloatAlpha(), 0.7f, 0.01f);

    VontraBackgroundVeil rounded (0.25f);
    rounded.setFloatBounds (0.0f, 0.0f, 100.0f, 50.0f);
    juce::Image roundedImage (juce::Image::ARGB, 100, 50, true);
    juce::Graphics rg (roundedImage);
    rounded.paint (rg);
    EXPECT_LT (roundedImage.getPixelAt (0, 0).getFloatAlpha(), 0.1f);
    EXPECT_NEAR (roundedImage.getPixelAt (50, 25).getFloatAlpha(), 0.7f, 0.01f);
}
