/*
 * Tests for the MIDI menus and the SectionMidiPopupsManager that places, pins and wires them.
 * MenuHost lists menus with anchors and records the scale passed to placeMidiMenus and each
 * visibility report, so the manager's calls can be checked without parameters. Menus start hidden;
 * setMidiMenusVisible pins and shows all listed menus together, while unpinned menus open on
 * toggleUnlessPinned and close on a timer tick once the mouse has gone.
 */
#include <gtest/gtest.h>

#include "FloatPrecisionComponent.h"
#include "SectionMidiPopupsManager.h"
#include "VontraMidiMenu.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

namespace
{
    /** A section-like component holding menus, without parameters. */
    struct MenuHost : FloatPrecisionComponent, SectionMidiPopupsManager
    {
        MenuHost() { setBounds (0, 0, 400, 300); }

        // Sets the anchor, adds the menu to the manager's list and adds it as a hidden child, the
        // state the placement and pinning tests expect listed menus to start in.
        void list (VontraMidiMenu& menu, FloatPrecision* anchor)
        {
            menu.anchor = anchor;
            midiMenus.add (&menu);
            addChildComponent (menu);
        }

        void placeMidiMenus (float scale) override { placedWith = scale; }
        void midiMenusVisibilityChanged (bool shown) override { visibilityCalls.add (shown ? "shown" : "hidden"); }

        float placedWith = 0.0f;
        juce::StringArray visibilityCalls;
    };
}

TEST (MidiMenus, OpenOverTheirControlsTopCornerOnEitherSide)
{
    MenuHost host;
    FloatPrecisionComponent control;
    host.addAndMakeVisible (control);
    control.setFloatBounds (100.0f, 50.0f, 40.0f, 40.0f);

    VontraMidiMenu right ("gain Midi Menu"), left ("mix Midi Menu"), unanchored ("free Midi Menu");
    left.anchorOnRight = false;
    host.list (right, &control);
    host.list (left, &control);
    host.list (unanchored, nullptr);
    unanchored.setFloatBounds (1.5f, 2.5f, 3.0f, 4.0f);

    host.setMidiMenuScale (20.0f);
    EXPECT_FLOAT_EQ (host.placedWith, 20.0f);
    // At scale 20 a menu is 46 × 20 and sits 15 px above the control's top at 50; the
    // right-anchored one starts 5.5 px inside the control's left edge at 100, the left-anchored
    // one ends 5.5 px inside its right edge at 140, since 88.5 + 46 = 134.5.
    EXPECT_EQ (right.getFloatBounds(), juce::Rectangle<float> (105.5f, 35.0f, 46.0f, 20.0f));
    EXPECT_EQ (left.getFloatBounds(), juce::Rectangle<float> (88.5f, 35.0f, 46.0f, 20.0f));
    // A menu with no anchor keeps the bounds it was given.
    EXPECT_EQ (unanchored.getFloatBounds(), juce::Rectangle<float> (1.5f, 2.5f, 3.0f, 4.0f));

    // Label over learn button inside the shadowed body.
    EXPECT_EQ (right.label.getFloatBounds(), juce::Rectangle<float> (right.getFloatX(), right.getFloatY(), 46.0f - 2.4f, 8.8f));
    EXPECT_EQ (right.learnButton.getFloatBounds(), juce::Rectangle<float> (right.getFloatX(), right.getFloatY() + 8.8f, 46.0f - 2.4f, 8.8f));
}

TEST (MidiMenus, ShowTheMappedKeyOrDashesAndReportLearnRequests)
{
    MenuHost host;
    VontraMidiMenu menu ("gain Midi Menu");
    EXPECT_FALSE (menu.isVisible());
    EXPECT_EQ (menu.getName(), "gain Midi Menu");

    host.setupAndAddMidiMenu (menu, "input-gain");
    // With no mapped key the label shows three dashes.
    EXPECT_EQ (menu.label.getText(), "---");
    EXPECT_EQ (menu.getParentComponent(), &host);
    EXPECT_FALSE (menu.isVisible());
    EXPECT_TRUE (host.getMidiMenus().isEmpty()) << "menus the section manages itself are not listed";

    juce::String requestedTarget;
    VontraMidiMenu* requestedMenu = nullptr;
    host.onMidiLearnRequested = [&] (juce::String target, VontraMidiMenu* m) { requestedTarget = target; requestedMenu = m; };
    menu.learnButton.triggerClick();
    // triggerClick delivers its click asynchronously, so the queue is run before reading what the
    // learn callback received.
    runMessages (50);
    EXPECT_EQ (requestedTarget, "input-gain");
    EXPECT_EQ (requestedMenu, &menu);

    // A key written from another thread arrives through the message-thread lock.
    std::thread writer ([&] { menu.label.setTextThreadSafe ("C7"); });
    // The message queue is pumped until the text set on the writer thread appears, and only then
    // is the thread joined.
    while (menu.label.getText() != "C7")
        runMessages (5);
    writer.join();
}

TEST (MidiMenus, PinnedMenusIgnoreRightClicksAndNeverHideThemselves)
{
    MenuHost host;
    FloatPrecisionComponent control;
    VontraMidiMenu a ("a"), b ("b");
    host.list (a, &control);
    host.list (b, &control);

    host.setMidiMenusVisible (true);
    EXPECT_EQ (host.visibilityCalls, juce::StringArray ({ "shown" }));
    for (auto* m : { &a, &b })
    {
        EXPECT_TRUE (m->pinned);
        EXPECT_TRUE (m->isVisible());
        // While pinned, the right-click toggle, leaving the menu and a timer tick all leave it
        // open, and leaving starts no timer.
        m->toggleUnlessPinned();
        m->mouseExit (mouseEvent (*m, {}));
        EXPECT_FALSE (m->isTimerRunning());
        m->timerCallback();
        EXPECT_TRUE (m->isVisible());
    }

    host.setMidiMenusVisible (false);
    for (auto* m : { &a, &b })
    {
        EXPECT_FALSE (m->pinned);
        EXPECT_FALSE (m->isVisible());
        // Unpinned and hidden, the toggle opens the menu and leaving starts its hide timer.
        m->toggleUnlessPinned();
        EXPECT_TRUE (m->isVisible()) << "an unpinned menu opens on a right click";
        m->mouseExit (mouseEvent (*m, {}));
        EXPECT_TRUE (m->isTimerRunning());
    }
}

TEST (MidiMenus, HiddenMenusTakeNoMouse)
{
    VontraMidiMenu menu ("menu");
    menu.setBounds (0, 0, 46, 20);
    // A hidden menu rejects hits inside its bounds, so clicks there reach whatever lies beneath.
    EXPECT_FALSE (menu.hitTest (10, 10));
    menu.setVisible (true);
    EXPECT_TRUE (menu.hitTest (10, 10));
}

TEST (MidiMenus, StayOpenWhileTheMouseIsOnThemOrTheirChildrenUnderADisplay)
{
    VontraMidiMenu menu ("menu");
    menu.setFloatBounds (0.0f, 0.0f, 230.0f, 100.0f);
    DesktopMouse mouse (menu);
    if (! mouse.available())
        GTEST_SKIP() << "needs a display";

    menu.setVisible (true);
    mouse.moveTo (menu.learnButton.getBounds().getCentre().toFloat());
    // Leaving the learn button counts as leaving the menu; the timer finds the mouse still inside.
    menu.learnButton.mouseExit (mouseEvent (menu.learnButton, {}));
    EXPECT_TRUE (menu.isTimerRunning());
    menu.timerCallback();
    EXPECT_TRUE (menu.isVisible());

    // Once the mouse is away, the next tick hides the menu.
    mouse.moveAway();
    menu.timerCallback();
    EXPECT_FALSE (menu.isVisible());
}

TEST (MidiMenus, PaintAShadowedBody)
{
    auto colours = VontraColors::getSharedInstance();
    VontraMidiMenu menu ("menu");
    menu.setFloatBounds (0.0f, 0.0f, 230.0f, 100.0f);
    menu.label.setText ("C7", juce::dontSendNotification);
    const auto image = render (menu);
    // The body colour is matched within a tolerance of 2; the top-right corner stays clear while
    // the lower-right corner has shadow, so the shadow falls below and to the right of the body.
    EXPECT_TRUE (near (image.getPixelAt (2, 80), (*colours)[71], 2)) << "body";
    EXPECT_EQ (image.getPixelAt (228, 2).getAlpha(), 0) << "shadow starts lower";
    EXPECT_GT (image.getPixelAt (227, 98).getAlpha(), 0) << "shadow at the lower right";
}
