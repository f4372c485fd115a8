/*
 * Checks the editor's stomp, power-amp and cabinet panels and the sections bar against their
 * expected geometry, parameter bindings, MIDI menus and rendered pixels. Each test builds a Rig,
 * which can write a MIDI map into a temporary home before the fixture creates the processor and
 * opens the window. Tests then drive parameters through the value tree, either directly or from a
 * separate thread as a host would, or through MIDI blocks passed to processBlock. Message-thread
 * work is given time with runMessages, or polled with waitUntil, before window state or a render
 * is inspected. Pixel checks render components to images and count, average or compare coloured
 * pixels, so they depend on the embedded artwork.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numeric>
#include <thread>

#include "EditorTestSupport.h"
#include "EmbeddedImages.h"
#include "MainSection.h"
#include "PluginParameters.h"
#include "Processor.h"
#include "VontraMidiMenu.h"
#include "WidgetTestSupport.h"
#include "support/TemporaryHome.h"

using namespace WidgetTestSupport;

namespace
{
    // Height of the window the fixture opens; the rectangle test names the size as 1250 by 706.
    // Popup and menu sizes are derived as fractions of this height (0.03 and 0.045 of it).
    constexpr int windowHeight = 706;

    /** The product window on a processor, in a home of its own (with a MIDI map
        written before the processor reads it, if one is given). */
    struct Rig
    {
        // An empty attribute string leaves the home without a map. The map is written before the
        // fixture exists, so the processor the fixture creates can find it.
        explicit Rig (const juce::String& midiMapAttributes = {})
        {
            if (midiMapAttributes.isNotEmpty())
                home.writeMidiMap (midiMapAttributes);
            fixture = std::make_unique<EditorTestSupport::EditorFixture>();
            fixture->openEditor();
        }

        // Each accessor goes through the fixture when it is called. A panel fetched after reopen()
        // therefore comes from whatever editor the fixture then holds.
        Editor& window() { return *fixture->editor; }
        Processor& processor() { return *fixture->processor; }
        juce::AudioProcessorValueTreeState& tree() { return processor().parameters; }
        MainSection& main() { return window().mainSection; }
        KestrovanSubsection& stomp() { return main().kestrovanSubsection; }
        PowerampSubsection& amp() { return main().powerampSubsection; }
        CabSubsection& cab() { return main().cabSubsection; }
        NewDorvoSectionsBar& bar() { return window().sectionsBarSection.sectionsBar; }

        // Takes a value in the parameter's own range, such as 8.0 for a gain knob, and converts it
        // to the normalised 0 to 1 form that setValueNotifyingHost expects, so listeners are told
        // of the change.
        void set (const juce::String& id, float value)
        {
            auto* parameter = tree().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // Inverse of set: the normalised value is mapped back to the parameter's range, so a
        // switch that is on reads 1.0f.
        float value (const juce::String& id)
        {
            auto* parameter = tree().getParameter (id);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        /** As a host's automation does: from a thread of its own. */
        void setFromHostThread (const juce::String& id, float value)
        {
            // The change starts off the message thread, and join returns only after it has been
            // made. Any window update it triggers is picked up later, which is why callers poll
            // with waitUntil afterwards.
            std::thread host ([this, id, value] { set (id, value); });
            host.join();
        }

        /** One block of silence with this message, as a host plays it (after prepareToPlay). */
        void play (const juce::MidiMessage& message)
        {
            // Two channels of 256 samples match the block size the tests pass to prepareToPlay.
            // The single MIDI event sits at sample 0.
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (message, 0);
            // Only the MIDI handling matters to callers; the processed silence is discarded.
            processor().processBlock (buffer, midi);
        }

        /** Opens the window again, as a host does when the user reopens the editor. */
        void reopen() { fixture->openEditor(); }

        // Declared before fixture, so the temporary home is constructed before the constructor
        // body builds the processor. Members are destroyed in reverse order, so the home also
        // outlives the fixture.
        TemporaryHome home;
        std::unique_ptr<EditorTestSupport::EditorFixture> fixture;
    };

    // Runs the message loop in 10 ms steps while the condition is false, so the default 2000 gives
    // at most 200 rounds. The final call re-checks the condition, so one that became true during
    // the last round still counts.
    bool waitUntil (std::function<bool()> condition, int milliseconds = 2000)
    {
        for (int waited = 0; waited < milliseconds && ! condition(); waited += 10)
            runMessages (10);
        return condition();
    }

    /** The component with this name below the root, depth first. */
    juce::Component* findNamed (juce::Component& root, const juce::String& name)
    {
        // Each child is checked before its own descendants, and a child's whole subtree is
        // searched before the next sibling. Among duplicate names, the first in that order wins;
        // nullptr is returned when no component matches.
        for (auto* child : root.getChildren())
        {
            if (child->getName() == name)
                return child;
            if (auto* found = findNamed (*child, name))
                return found;
        }
        return nullptr;
    }

    /** A control's exact rectangle in the coordinates of one of its ancestors. */
    juce::Rectangle<float> floatBoundsIn (juce::Component& ancestor, juce::Component& component)
    {
        // The dynamic_cast to a reference throws std::bad_cast when the component is not a
        // FloatPrecision, so such a component fails the test instead of yielding bounds.
        return EditorTestSupport::boundsInEditor (ancestor, dynamic_cast<FloatPrecision&> (component));
    }

    int redPixelsIn (const juce::Image& image, juce::Rectangle<float> area)
    {
        // Clips to the smallest integer rectangle that encloses the float area, so pixels only
        // partly covered at the edges are counted too.
        return countPixels (image.getClippedImage (area.getSmallestIntegerContainer()), isLitRed);
    }
}

// Compares the three panels and every named control with expected float rectangles to within half
// a pixel. It also checks that no control reaches past its parent panel.
TEST (AmpPanels, ControlsSitOnTheirArtworkRectanglesAt1250By706)
{
    Rig rig;
    auto& window = rig.window();

    // Expected rectangles worked out by hand from the artwork rectangles: each
    // panel's size and centre from the window's, the controls scaled by the
    // panel's height over its artwork's.
    struct Row
    {
        const char* name;
        float x, y, width, height;
    };
    // Names must match the components' names exactly, because findNamed searches the whole window
    // for them. Rows give x, y, width and height in window coordinates.
    const Row rows[] = {
        { "Kestrovan power button", 199.47f, 467.48f, 96.89f, 105.49f },
        { "Kestrovan boost button", 292.20f, 506.90f, 24.71f, 24.71f },
        { "Kestrovan low", 114.52f, 194.86f, 84.95f, 84.67f },
        { "Kestrovan mid", 207.80f, 194.86f, 84.95f, 84.67f },
        { "Kestrovan high", 299.69f, 194.86f, 84.95f, 84.67f },
        { "Kestrovan volume", 109.53f, 296.74f, 84.95f, 84.67f },
        { "Kestrovan gain", 302.75f, 296.74f, 84.95f, 84.67f },
        { "Kestrovan LED", 237.78f, 172.65f, 25.54f, 25.54f },
        { "Kestrovan boost LED", 320.51f, 529.11f, 25.54f, 25.54f },
        { "Poweramp power button", 689.20f, 245.64f, 38.21f, 38.21f },
        { "Poweramp volume", 739.80f, 230.31f, 69.71f, 68.03f },
        { "Poweramp anger", 826.31f, 230.31f, 69.71f, 68.03f },
        { "Poweramp LED", 924.99f, 268.53f, 15.54f, 15.54f },
        { "Cab on button", 520.16f, 345.27f, 21.53f, 21.53f },
        { "Cab mix", 617.63f, 359.27f, 402.23f, 19.38f },
        { "Sections Bar Section", 484.375f, 637.165f, 281.25f, 60.01f },
        { "Sections bar", 520.3125f, 644.578f, 209.375f, 45.184f },
        { "stomp section", 520.3125f, 644.578f, 45.184f, 45.184f },
        { "amp section", 602.408f, 644.578f, 45.184f, 45.184f },
        { "top cab section", 684.5035f, 644.578f, 45.184f, 45.184f },
    };

    // Each panel is paired with its expected rectangle in window coordinates (x, y, width,
    // height). The panels are checked before the controls they contain.
    const auto panels = std::array<std::pair<juce::Component*, juce::Rectangle<float>>, 3> {
        { { &rig.stomp(), { 76.212f, 137.67f, 347.576f, 458.9f } },
          { &rig.amp(), { 640.702f, 103.076f, 356.097f, 282.4f } },
          { &rig.cab(), { 483.556f, 300.05f, 670.387f, 430.66f } } }
    };

    for (auto& [panel, expected] : panels)
    {
        // The panel's name is streamed into the failure message, so a failing panel can be
        // identified.
        EXPECT_TRUE (EditorTestSupport::rectanglesNear (floatBoundsIn (window, *panel), expected, 0.5f)) << panel->getName();
    }

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* control = findNamed (window, row.name);
        // ASSERT leaves the whole test, because the later checks would dereference a null control.
        ASSERT_NE (control, nullptr);
        EXPECT_TRUE (EditorTestSupport::rectanglesNear (floatBoundsIn (window, *control), { row.x, row.y, row.width, row.height }, 0.5f));

        // Nothing hangs over the edge of its panel.
        if (auto* panel = dynamic_cast<EditorSection*> (control->getParentComponent()))
        {
            // Applies only to controls whose direct parent is an EditorSection. It assumes each
            // such control is a FloatPrecision, and the 0.5-pixel growth absorbs rounding at the
            // edges.
            EXPECT_TRUE (panel->getLocalFloatBounds().expanded (0.5f).contains (dynamic_cast<FloatPrecision*> (control)->getFloatBounds()));
        }
    }
}

TEST (AmpPanels, ValuePopupsTakeTheirSizeFromTheScaleAndSitAboveTheirControls)
{
    Rig rig;
    const auto scale = 0.03f * windowHeight;        // 21.18

    auto check = [&] (EditorSection& panel, juce::Component& control, PopupValueLabel& popup, float offsetAbove)
    {
        SCOPED_TRACE (control.getName());
        // Every popup is expected to be 59.30 wide, about 2.8 times the 21.18 scale, and exactly
        // one scale tall.
        EXPECT_NEAR (popup.getFloatWidth(), 59.30f, 0.01f);
        EXPECT_NEAR (popup.getFloatHeight(), scale, 0.01f);
        const auto controlCentre = floatBoundsIn (panel, control).getCentre();
        const auto popupCentre = floatBoundsIn (panel, popup).getCentre();
        EXPECT_NEAR (popupCentre.x, controlCentre.x, 1.0f);
        // A positive offset means the popup's centre lies above the control's, measured in the
        // panel's coordinates.
        EXPECT_NEAR (controlCentre.y - popupCentre.y, offsetAbove, 1.0f);
    };

    // The pop-ups are placed when they show: hover each control once.
    for (auto* knob : rig.stomp().knobs)
    {
        // Entering the slider places and shows its popup. Stomp knobs are exited again before the
        // next one is hovered; the amp and cab controls are left hovered.
        knob->knob.sliderMouseEnter();
        check (rig.stomp(), knob->knob, knob->valuePopup, 43.60f);
        knob->knob.sliderMouseExit();
    }
    for (auto* knob : rig.amp().knobs)
    {
        knob->knob.sliderMouseEnter();
        // 0.16 of the amp panel's 282.4-pixel height, so 45.18 pixels between the knob's centre
        // and the popup's.
        check (rig.amp(), knob->knob, knob->valuePopup, 0.16f * 282.4f);
    }
    rig.cab().mix.slider.sliderMouseEnter();
    // 0.045 of the cab panel's 430.66-pixel height is 19.38, the same as the mix slider's height
    // in the rectangle test. The popup sits 1.25 times that, or 24.22 pixels, above the slider's
    // centre.
    check (rig.cab(), rig.cab().mix.slider, rig.cab().mix.valuePopup, 1.25f * 0.045f * 430.66f);
}

// Sets the four switches from a host thread, one table row at a time. It then checks the LED state
// and the LEDs' rendered red pixels, the switch images, the cabinet shading and mix enablement,
// and the sections bar buttons.
TEST (AmpPanels, LedsSwitchesShadingAndSectionButtonsFollowTheHost)
{
    Rig rig;
    struct Case
    {
        bool stompOn, boost, powerAmpOn, cabOn;
        bool stompLed, boostLed;
    };
    // The columns are the four switch parameters, then the expected stomp and boost LEDs. The amp
    // LED and the cab shading are expected to follow powerAmpOn and cabOn directly. The last row
    // repeats the first, so it checks that the panels recover after everything was off.
    const Case cases[] = {
        { true, false, true, true, true, false },
        { true, true, true, true, true, true },
        { false, true, true, true, false, false },     // the boost LED needs the stomp on
        { true, true, false, false, true, true },
        { false, false, false, false, false, false },
        { true, false, true, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("stomp ") + (c.stompOn ? "on" : "off") + ", boost " + (c.boost ? "on" : "off")
                      + ", power amp " + (c.powerAmpOn ? "on" : "off") + ", cab " + (c.cabOn ? "on" : "off"));
        rig.setFromHostThread (ParameterIds::stompOn, c.stompOn ? 1.0f : 0.0f);
        rig.setFromHostThread (ParameterIds::kestrovanBoost, c.boost ? 1.0f : 0.0f);
        rig.setFromHostThread (ParameterIds::powerAmpOn, c.powerAmpOn ? 1.0f : 0.0f);
        rig.setFromHostThread (ParameterIds::cabOn, c.cabOn ? 1.0f : 0.0f);

        // All the expected states are polled together, because they follow host-thread changes
        // asynchronously. The ASSERT stops the test if they do not settle within 2 s, so the pixel
        // checks below never run on stale state.
        ASSERT_TRUE (waitUntil ([&] { return rig.stomp().led.lit == c.stompLed && rig.stomp().boostLed.lit == c.boostLed
                                             && rig.amp().led.lit == c.powerAmpOn && rig.cab().isShaded() != c.cabOn; }));
        EXPECT_EQ (rig.cab().mix.slider.isEnabled(), c.cabOn);

        const auto picture = render (rig.window());
        auto& stomp = rig.stomp();
        // More than 20 lit-red pixels inside the LED's window rectangle counts as lit. The whole
        // window is rendered, so each LED is judged as it is drawn among its neighbours.
        EXPECT_EQ (redPixelsIn (picture, floatBoundsIn (rig.window(), stomp.led)) > 20, c.stompLed);
        EXPECT_EQ (redPixelsIn (picture, floatBoundsIn (rig.window(), stomp.boostLed)) > 20, c.boostLed);
        EXPECT_EQ (redPixelsIn (picture, floatBoundsIn (rig.window(), rig.amp().led)) > 20, c.powerAmpOn);

        // The power-amp switch shows its lower (on) half exactly when on; the
        // footswitch only while it is held; the boost cap shows while the boost is off.
        EXPECT_EQ (rig.amp().powerButton.button.isShowingLowerHalf(), c.powerAmpOn);
        // Nothing clicks the footswitch here, so it is never held.
        EXPECT_FALSE (stomp.powerButton.button.isShowingLowerHalf());
        EXPECT_EQ (stomp.boostButton.button.isImageShown(), ! c.boost);

        // The sections bar mirrors the three stage parameters. The boost has no bar button.
        EXPECT_EQ (rig.bar().stompControl.button.getToggleState(), c.stompOn);
        EXPECT_EQ (rig.bar().ampControl.button.getToggleState(), c.powerAmpOn);
        EXPECT_EQ (rig.bar().cabControl.button.getToggleState(), c.cabOn);
    }
}

// The map sends controller 64 at 127 to the stomp switch, controller 65 at 127 to the boost and
// program change 5 to the power amp. Each message below flips its switch from its starting state.
TEST (AmpPanels, LedsFollowSwitchesMappedToMidi)
{
    Rig rig ("stomp-on=\"C64_127\" kestrovan-boost=\"C65_127\" power-amp-on=\"P5\"");
    auto& processor = rig.processor();
    // prepareToPlay comes before any play(), as Rig::play requires.
    processor.prepareToPlay (48000.0, 256);
    // The starting state before any MIDI arrives: stomp on, boost off, power amp on.
    ASSERT_TRUE (rig.stomp().led.lit);
    ASSERT_FALSE (rig.stomp().boostLed.lit);
    ASSERT_TRUE (rig.amp().led.lit);


    // Channel 1, controller 65, value 127 matches the boost entry, so the boost goes from off to
    // on.
    rig.play (juce::MidiMessage::controllerEvent (1, 65, 127));
    EXPECT_TRUE (waitUntil ([&] { return rig.stomp().boostLed.lit; }));
    rig.play (juce::MidiMessage::programChange (1, 5));
    EXPECT_TRUE (waitUntil ([&] { return ! rig.amp().led.lit; }));
    EXPECT_FALSE (rig.bar().ampControl.button.getToggleState());
    rig.play (juce::MidiMessage::controllerEvent (1, 64, 127));
    // Turning the stomp off also darkens the boost LED, although the boost parameter is still on.
    // This matches the host-driven case with the stomp off and the boost on.
    EXPECT_TRUE (waitUntil ([&] { return ! rig.stomp().led.lit && ! rig.stomp().boostLed.lit; }));

    // The menus show the keys they are mapped to.
    EXPECT_EQ (rig.stomp().powerButton.midiMenu.label.getText(), "C64_127");
    EXPECT_EQ (rig.amp().powerButton.midiMenu.label.getText(), "P5");
    // A control with no mapping shows the placeholder text.
    EXPECT_EQ (rig.stomp().gain.midiMenu.label.getText(), "---");
    processor.releaseResources();
}

// For each control, checks that setting its parameter moves the control, that it carries a menu
// named after it (the cab switch has none), and that the menu's learn button reports the right
// parameter. It then checks how the menus are placed and how the window's map button pins and
// releases them.
TEST (AmpPanels, EveryControlIsBoundToItsParameterAndCarriesItsMidiMenu)
{
    Rig rig;
    struct Row
    {
        const char* name;
        // The row holds a reference, so the referred id string must stay alive while rows is used.
        const juce::String& parameterId;
        // The value to set, in the parameter's range. Buttons are checked against it as a switch,
        // on for 0.5 and above.
        float otherValue;
        EditorSection& panel;
        bool hasMenu;
    };
    const Row rows[] = {
        { "Kestrovan power button", ParameterIds::stompOn, 0.0f, rig.stomp(), true },
        { "Kestrovan boost button", ParameterIds::kestrovanBoost, 1.0f, rig.stomp(), true },
        { "Kestrovan low", ParameterIds::kestrovanLow, 1.5f, rig.stomp(), true },
        { "Kestrovan mid", ParameterIds::kestrovanMid, 2.5f, rig.stomp(), true },
        { "Kestrovan high", ParameterIds::kestrovanHigh, 3.5f, rig.stomp(), true },
        { "Kestrovan volume", ParameterIds::kestrovanVolume, 4.5f, rig.stomp(), true },
        { "Kestrovan gain", ParameterIds::kestrovanGain, 6.5f, rig.stomp(), true },
        { "Poweramp power button", ParameterIds::powerAmpOn, 0.0f, rig.amp(), true },
        { "Poweramp volume", ParameterIds::powerAmpResonance, 7.5f, rig.amp(), true },
        { "Poweramp anger", ParameterIds::powerAmpPresence, 8.5f, rig.amp(), true },
        { "Cab on button", ParameterIds::cabOn, 0.0f, rig.cab(), false },
        { "Cab mix", ParameterIds::cabMix, 0.25f, rig.cab(), true },
    };

    juce::String learnedTarget;
    VontraMidiMenu* learnedMenu = nullptr;
    // Replaces the main section's learn handler with one that only records the target and the
    // menu. Each menu's learn button can then be checked without starting a learn.
    rig.main().onMidiLearnRequested = [&] (juce::String target, VontraMidiMenu* menu)
    {
        learnedTarget = target;
        learnedMenu = menu;
    };

    int menus = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* control = findNamed (row.panel, row.name);
        ASSERT_NE (control, nullptr);

        rig.set (row.parameterId, row.otherValue);
        // A slider must report the set value within 0.001. Any other control must be a button, and
        // its toggle state must match the threshold.
        if (auto* slider = dynamic_cast<juce::Slider*> (control))
        {
            EXPECT_NEAR (slider->getValue(), row.otherValue, 0.001);
        }
        else
        {
            auto* button = dynamic_cast<juce::Button*> (control);
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getToggleState(), row.otherValue >= 0.5f);
        }

        // Menus are found under the control's name followed by " Midi Menu", searching only inside
        // the row's panel.
        auto* menu = dynamic_cast<VontraMidiMenu*> (findNamed (row.panel, juce::String (row.name) + " Midi Menu"));
        if (! row.hasMenu)
        {
            EXPECT_EQ (menu, nullptr);
            continue;
        }
        ++menus;
        ASSERT_NE (menu, nullptr);
        EXPECT_TRUE (row.panel.getMidiMenus().contains (menu));
        // The menu's anchor must be the control itself; the placement check below measures from
        // the anchor.
        EXPECT_EQ (menu->anchor, dynamic_cast<FloatPrecision*> (control));
        EXPECT_EQ (menu->label.getText(), "---");

        menu->learnButton.triggerClick();
        // runMessages lets any queued work run before the recorded target and menu are read.
        runMessages (20);
        EXPECT_EQ (learnedTarget, row.parameterId);
        EXPECT_EQ (learnedMenu, menu);
    }
    // Eleven of the twelve rows carry a menu; only the cab switch has none.
    EXPECT_EQ (menus, 11);

    // The window's menu height (0.045 x 706) places every menu over its control's top-right corner.
    const auto menuHeight = 0.045f * windowHeight;
    for (auto* panel : rig.main().subsections)
        for (auto* menu : panel->getMidiMenus())
        {
            SCOPED_TRACE (menu->getName());
            const auto anchor = menu->anchor->getFloatBounds();
            // Both rectangles come from getFloatBounds, that is, in their parents' coordinates, so
            // each menu and its anchor are expected to share a parent.
            EXPECT_TRUE (EditorTestSupport::rectanglesNear (menu->getFloatBounds(),
                                                            { anchor.getRight() - 0.75f * 2.3f * menuHeight,
                                                              anchor.getY() - 0.75f * menuHeight, 2.3f * menuHeight, menuHeight },
                                                            0.01f));
        }

    // The window's MIDI-map button pins every panel menu open, and releases them.
    for (const auto on : { true, false })
    {
        // Each click flips the map state. The first pins every panel menu and shows it; the second
        // unpins and hides them all.
        rig.window().midiMapButton.triggerClick();
        runMessages (20);
        for (auto* panel : rig.main().subsections)
            for (auto* menu : panel->getMidiMenus())
                EXPECT_TRUE (menu->isVisible() == on && menu->pinned == on) << menu->getName();
    }
}

// A learn started from the gain knob's menu puts the processor into continuous learning.
// Controller 21 then becomes the gain's mapping and drives the knob, and a learn started from the
// power switch's menu puts the processor into toggle learning.
TEST (AmpPanels, LearningFromAPanelMenuMapsTheControl)
{
    Rig rig;
    auto& processor = rig.processor();
    processor.prepareToPlay (48000.0, 256);

    auto& gain = rig.stomp().gain;
    gain.midiMenu.learnButton.triggerClick();
    runMessages (20);
    EXPECT_TRUE (processor.midiMessageProcessor.isLearningContinuous());
    // While the processor waits for a message, the window shows its learn popup.
    EXPECT_TRUE (rig.window().midiLearnPopup.isVisible());

    rig.play (juce::MidiMessage::controllerEvent (1, 21, 64));
    // The learned controller shows as C21, without the _value part that the switch entries in the
    // map carry.
    EXPECT_TRUE (waitUntil ([&] { return gain.midiMenu.label.getText() == "C21"; }));
    // The timer callback is called directly, not waited for; once learning has ended it hides the
    // popup.
    rig.window().timerCallback();
    EXPECT_FALSE (rig.window().midiLearnPopup.isVisible());

    rig.play (juce::MidiMessage::controllerEvent (1, 21, 127));
    // Value 127, the controller's top, must turn the gain knob to 10.
    EXPECT_TRUE (waitUntil ([&] { return gain.knob.getValue() == 10.0; }));

    // A switch learns toggle-style.
    rig.amp().powerButton.midiMenu.learnButton.triggerClick();
    runMessages (20);
    EXPECT_TRUE (processor.midiMessageProcessor.isLearningToggle());
    processor.releaseResources();
}

// Builds a knob from three transparent 100 × 100 layers and draws it at twice that size. The white
// marker must turn with the value about the centre, and the lime dot on the cap must stay put.
TEST (AmpKnobs, LayeredKnobTurnsBottomAndMarkerButNotItsCap)
{
    // A marker dot at twelve o'clock on the turning layers, a green one on the cap.
    juce::Image bottom (juce::Image::ARGB, 100, 100, true), cap (juce::Image::ARGB, 100, 100, true),
        marker (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (marker);
        g.setColour (juce::Colours::white);
        // The marker is centred at (50, 10), 40 pixels above the image's centre.
        g.fillEllipse (45.0f, 5.0f, 10.0f, 10.0f);
        juce::Graphics capGraphics (cap);
        capGraphics.setColour (juce::Colours::lime);
        // The cap dot is centred at (50, 30), 20 pixels above the image's centre.
        capGraphics.fillEllipse (45.0f, 25.0f, 10.0f, 10.0f);
    }

    KestrovanKnob knob ("knob", 101);
    knob.setRange (0.0, 10.0);
    knob.setSharedImages (&bottom, &cap, &marker);
    // Before any bounds are set, the knob's size is taken from the images. setFloatBounds then
    // draws it at 200 × 200.
    EXPECT_EQ (knob.width, 100);
    EXPECT_EQ (knob.height, 100);
    knob.setFloatBounds (0.0f, 0.0f, 200.0f, 200.0f);

    auto centroid = [] (const juce::Image& image, std::function<bool (juce::Colour)> matches)
    {
        juce::Point<double> sum;
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (matches (image.getPixelAt (x, y)))
                {
                    sum += { x + 0.5, y + 0.5 };
                    ++count;
                }
        // Returns (-1, -1) when no pixel matches, which fails the position checks instead of
        // dividing by zero.
        return count > 0 ? sum / (double) count : juce::Point<double> (-1.0, -1.0);
    };

    // Values 0, 5 and 10 map to -153°, 0° and +153°, a 306° sweep centred on twelve o'clock.
    const std::pair<double, double> turns[] = { { 0.0, -153.0 }, { 5.0, 0.0 }, { 10.0, 153.0 } };
    for (const auto& [value, degrees] : turns)
    {
        SCOPED_TRACE (value);
        knob.setValue (value, juce::dontSendNotification);
        EXPECT_NEAR (knob.getRotationAngle(), juce::degreesToRadians (degrees), 1.0e-5);

        const auto picture = render (knob);
        // Matches white marker pixels: mostly opaque, with strong red and blue. Lime has no red or
        // blue, so the cap dot never matches.
        const auto dot = centroid (picture, [] (juce::Colour c) { return c.getAlpha() > 128 && c.getRed() > 200 && c.getBlue() > 200; });
        // Clockwise from twelve o'clock about the centre, 80 pixels out (the image is drawn twice its size).
        const auto turned = std::atan2 (dot.x - 100.0, 100.0 - dot.y);
        EXPECT_NEAR (juce::radiansToDegrees (turned), degrees, 1.5);
        EXPECT_NEAR (dot.getDistanceFrom ({ 100.0, 100.0 }), 80.0, 1.5);

        const auto capDot = centroid (picture, [] (juce::Colour c) { return c.getAlpha() > 128 && c.getGreen() > 200 && c.getRed() < 100; });
        EXPECT_NEAR (capDot.x, 100.0, 1.0);
        // Drawn at twice size, the cap's dot at (50, 30) lands at (100, 60) for every value
        // tested.
        EXPECT_NEAR (capDot.y, 60.0, 1.0);
    }
}

// The amp knobs draw frames cut from a 101-frame filmstrip, decoded at the size each knob is
// shown, and each frame is compared with the stored frame rescaled. The stomp knobs turn through
// the same ±153° as the layered knob test.
TEST (AmpPanels, KnobsTurnAndFilmstripsCutTheirFramesFromTheValue)
{
    Rig rig;
    auto& amp = rig.amp();
    ASSERT_NE (amp.knobFrames, nullptr);
    // The frame size is 332 × 324, so value 0 shows frame 0 and value 10 shows frame 100.
    EXPECT_EQ (amp.knobFrames->getFrameCount(), 101);
    EXPECT_EQ (amp.knobFrames->getStoredFrameSize(), juce::Point<int> (332, 324));

    // The stored filmstrip, decoded whole by JUCE's own loader, as the reference.
    const auto [data, size] = findEmbeddedResource ("kestrovan_power_amp_knob_png");
    const auto filmstrip = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    // Frames are stacked vertically: 101 × 324 = 32724 rows.
    ASSERT_EQ (filmstrip.getHeight(), 101 * 324);

    for (auto* control : amp.knobs)
    {
        SCOPED_TRACE (control->knob.getName());
        EXPECT_EQ (control->knob.width, 332);
        EXPECT_EQ (control->knob.height, 324);
        // Every amp knob uses the panel's one frame set, not a set of its own.
        EXPECT_EQ (control->knob.getFrames(), amp.knobFrames);
        for (const auto& [value, frame] : { std::pair { 0.0f, 0 }, std::pair { 10.0f, 100 } })
        {
            rig.set (control->binding.parameterId, value);
            // Value 0 shows the first frame and value 10 the last.
            EXPECT_EQ (control->knob.getFrameIndex(), frame);
            // The frame at the size the knob is shown, as the renderer draws the stored frame at that size.
            const auto& shown = control->knob.getCurrentFrame();
            const auto expectedSize = juce::Point<int> (juce::roundToInt (control->knob.getFloatWidth()),
                                                        juce::roundToInt (control->knob.getFloatHeight()));
            EXPECT_LE (std::abs (shown.getWidth() - expectedSize.x), 1);
            EXPECT_LE (std::abs (shown.getHeight() - expectedSize.y), 1);
            // Frame n occupies rows n × 324 through n × 324 + 323. The reference frame is rescaled
            // with high quality to the shown frame's size, and no channel may differ by more than
            // 2 levels.
            const auto reference = filmstrip.getClippedImage ({ 0, frame * 324, 332, 324 }).rescaled (shown.getWidth(), shown.getHeight(), juce::Graphics::highResamplingQuality);
            EXPECT_LE (largestDifference (shown, reference), 2);
        }
    }

    for (auto* control : rig.stomp().knobs)
    {
        SCOPED_TRACE (control->knob.getName());
        EXPECT_EQ (control->knob.width, 306);
        EXPECT_EQ (control->knob.height, 305);
        // 2.670354 rad is 153°, the same sweep as the layered knob test.
        for (const auto& [value, angle] : { std::pair { 0.0f, -2.670354f }, std::pair { 5.0f, 0.0f }, std::pair { 10.0f, 2.670354f } })
        {
            rig.set (control->binding.parameterId, value);
            EXPECT_NEAR (control->knob.getRotationAngle(), angle, 1.0e-5f);
        }
    }
}

// Switching the cabinet off shades its artwork, disables the mix and darkens the power symbol.
// Switching it back on restores all three, and a window reopened while the cabinet is off starts
// shaded.
TEST (AmpPanels, SwitchedOffCabinetIsShadedAndItsMixDisabled)
{
    Rig rig;
    auto& cab = rig.cab();
    ASSERT_TRUE (cab.mix.slider.isEnabled());
    const auto lit = render (cab);

    // The power symbol is drawn in grey 160 while on, 60 while off.
    auto symbolPixels = [&] (int level)
    {
        const auto grey = juce::Colour::fromRGB ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level);
        // Counts mostly opaque pixels within 4 levels of the given grey, rendering only the
        // switch.
        return countPixels (render (cab.onButton.button), [grey] (juce::Colour c) { return c.getAlpha() > 200 && near (c, grey, 4); });
    };
    EXPECT_GT (symbolPixels (160), 10);
    // The cabinet starts on, so only the lighter grey appears.
    EXPECT_EQ (symbolPixels (60), 0);

    rig.set (ParameterIds::cabOn, 0.0f);
    EXPECT_TRUE (cab.isShaded());
    EXPECT_FALSE (cab.mix.slider.isEnabled());
    const auto shaded = render (cab);
    EXPECT_GT (symbolPixels (60), 10);
    EXPECT_EQ (symbolPixels (160), 0);

    // The artwork darkens to 45 %; the transparent corners stay transparent.
    const auto inner = lit.getBounds().reduced (lit.getWidth() / 8, lit.getHeight() / 8);
    const auto ratio = meanBrightness (shaded.getClippedImage (inner)) / meanBrightness (lit.getClippedImage (inner));
    EXPECT_NEAR (ratio, 0.45f, 0.08f);
    // The bottom-left corner pixel's alpha must not change when the panel is shaded.
    EXPECT_EQ (shaded.getPixelAt (0, shaded.getHeight() - 1).getAlpha(), lit.getPixelAt (0, lit.getHeight() - 1).getAlpha());

    rig.set (ParameterIds::cabOn, 1.0f);
    EXPECT_FALSE (cab.isShaded());
    EXPECT_TRUE (cab.mix.slider.isEnabled());
    // Switched back on, the inner area returns to within 0.01 of its first brightness.
    EXPECT_NEAR (meanBrightness (render (cab).getClippedImage (inner)), meanBrightness (lit.getClippedImage (inner)), 0.01f);

    // A window opened on a cabinet that is already off offers no mix either.
    rig.set (ParameterIds::cabOn, 0.0f);
    // The cabinet was switched off before reopening, so the new window must build its panel from
    // that state. rig.cab() is fetched again after the reopen.
    rig.reopen();
    EXPECT_TRUE (rig.cab().isShaded());
    EXPECT_FALSE (rig.cab().mix.slider.isEnabled());
}

// Each section button's icon is drawn light grey while its stage is on and dark grey while it is
// off. A click on a button switches its stage, and the panel follows.
TEST (AmpPanels, SectionButtonsOutlineAndTintTheirIconsByTheirStage)
{
    Rig rig;
    auto& bar = rig.bar();
    EXPECT_NEAR (bar.stompControl.button.getStrokeThickness(), 1.059f, 0.001f);
    for (auto* button : bar.buttons)
        ASSERT_TRUE (button->getIcon().isValid()) << button->getName();

    auto greyPixels = [] (juce::Component& button, int level)
    {
        // Counts mostly opaque pixels within 6 levels of the given grey level, rendering only the
        // button.
        return countPixels (render (button), [level] (juce::Colour c) { return near (c, juce::Colour::fromRGB ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level), 6) && c.getAlpha() > 200; });
    };

    for (const auto& [id, button] : { std::pair { ParameterIds::stompOn, &bar.stompControl.button },
                                      std::pair { ParameterIds::powerAmpOn, &bar.ampControl.button },
                                      std::pair { ParameterIds::cabOn, &bar.cabControl.button } })
    {
        SCOPED_TRACE (button->getName());
        // While on, more than 150 pixels are grey 200 and fewer than 10 are grey 55; off reverses
        // this.
        EXPECT_GT (greyPixels (*button, 200), 150);
        EXPECT_LT (greyPixels (*button, 55), 10);

        rig.setFromHostThread (id, 0.0f);
        // The button is copied into the lambda's capture, since a structured binding cannot be
        // captured by name before C++20.
        ASSERT_TRUE (waitUntil ([b = button] { return ! b->getToggleState(); }));
        EXPECT_LT (greyPixels (*button, 200), 10);
        EXPECT_GT (greyPixels (*button, 55), 150);
    }
    // All three stages are now off, so the power-amp LED is dark too.
    EXPECT_FALSE (rig.amp().led.lit);

    // A click on a section button switches its stage, and the panel follows.
    bar.ampControl.button.triggerClick();
    runMessages (20);
    // The click turned the power amp back on: the parameter reads 1 and the LED lights.
    EXPECT_EQ (rig.value (ParameterIds::powerAmpOn), 1.0f);
    EXPECT_TRUE (rig.amp().led.lit);
}

// Reopening the window three times must leave every panel background, the knob cap image and a
// filmstrip frame at the same pixel addresses, so none of them is decoded again.
TEST (AmpPanels, PanelImagesAreDecodedOnceHoweverOftenTheWindowReopens)
{
    Rig rig;
    auto pixelsOf = [&]
    {
        // Each image is identified by its pixel data address. The same address after reopening
        // means the same decoded image was reused.
        return std::vector<const void*> { rig.stomp().getBackgroundImage().getPixelData(),
                                          rig.amp().getBackgroundImage().getPixelData(),
                                          rig.cab().getBackgroundImage().getPixelData(),
                                          rig.stomp().knobCapImage.getPixelData(),
                                          rig.amp().volume.knob.getCurrentFrame().getPixelData() };
    };

    // The window's constructor returns with every image in place.
    const auto first = pixelsOf();
    for (auto* pixels : first)
        ASSERT_NE (pixels, nullptr);

    for (int reopening = 0; reopening < 3; ++reopening)
    {
        rig.reopen();
        EXPECT_EQ (pixelsOf(), first);
    }
    // The cab's background must be the very image the cache holds under its name at the size
    // shown.
    EXPECT_EQ (getCachedImageAtSize ("kestrovan_cab", rig.cab().getBackgroundImage().getBounds().getBottomRight()).getPixelData(), first[2]);
}

// The panels' scaled backgrounds must match their local bounds and keep their pixel addresses
// across value changes and repaints. After a resize, the first render releases them and a later
// one rebuilds them at the new size.
TEST (AmpPanels, ArtworkIsRescaledOnceAndAgainOnlyWhenTheWindowIsResized)
{
    Rig rig;
    const std::array<EditorSection*, 3> panels { &rig.stomp(), &rig.amp(), &rig.cab() };
    auto scaledPixels = [&]
    {
        std::vector<const void*> pixels;
        for (auto* panel : panels)
        {
            EXPECT_EQ (panel->getScaledBackground().getBounds(), panel->getLocalBounds()) << panel->getName();
            pixels.push_back (panel->getScaledBackground().getPixelData());
        }
        return pixels;
    };

    // Painted directly first, kept from the second paint on.
    render (rig.window());
    render (rig.window());
    // Captured after the second render. Each panel's scaled background must match its local bounds
    // exactly.
    const auto first = scaledPixels();
    for (auto* pixels : first)
        ASSERT_NE (pixels, nullptr);

    // Knobs turn, the window repaints: the scaled artwork is reused.
    rig.set (ParameterIds::kestrovanGain, 7.0f);
    rig.set (ParameterIds::powerAmpResonance, 3.0f);
    render (rig.window());
    EXPECT_EQ (scaledPixels(), first);
    // The artwork itself stays the one decoded image.
    EXPECT_EQ (rig.cab().getBackgroundImage().getPixelData(),
               getCachedImageAtSize ("kestrovan_cab", rig.cab().getBackgroundImage().getBounds().getBottomRight()).getPixelData());

    const auto oldSize = rig.cab().getLocalBounds();
    // 1600 × 904 keeps nearly the same proportions as 1250 × 706, while changing the panels'
    // sizes.
    rig.window().setSize (1600, 904);
    ASSERT_NE (rig.cab().getLocalBounds(), oldSize);
    // The first render after the resize must release the old-size copies. The second render below
    // builds new ones.
    render (rig.window());
    for (auto* panel : panels)
        EXPECT_FALSE (panel->getScaledBackground().isValid()) << "the old size's pixels are let go";
    render (rig.window());
    for (auto* pixels : scaledPixels()) // kept at the new size (checked in scaledPixels)
        EXPECT_NE (pixels, nullptr);
}

TEST (AmpPanels, ArtworkIsDecodedAtTheSizeShownAndAgainAtANewSize)
{
    // Unused cache entries are released first, so images left by earlier tests cannot satisfy the
    // cache checks below.
    juce::ImageCache::releaseUnusedImages();
    Rig rig;
    struct Panel
    {
        EditorSection* section;
        const char* artwork;
    };
    const Panel panels[] = { { &rig.stomp(), "kestrovan_bg" }, { &rig.amp(), "kestrovan_power_amp_bg" }, { &rig.cab(), "kestrovan_cab" } };

    auto checkSizes = [&]
    {
        for (const auto& panel : panels)
        {
            SCOPED_TRACE (panel.artwork);
            // With scale 1.0, getShownArtworkSize gives the integer size the artwork takes up in
            // the panel. The background must be decoded at exactly that size and be at most one
            // pixel taller than the panel.
            const auto shown = getShownArtworkSize (getArtworkSize (panel.artwork), panel.section->getLocalFloatBounds(), 1.0f);
            EXPECT_EQ (panel.section->getBackgroundImage().getBounds().getBottomRight(), shown);
            EXPECT_LE (shown.y, panel.section->getHeight() + 1);
        }
        auto& knob = rig.amp().volume.knob;
        const auto frame = knob.getCurrentFrame().getBounds().getBottomRight();
        EXPECT_LE (std::abs (frame.x - juce::roundToInt (knob.getFloatWidth())), 1);
        EXPECT_LE (std::abs (frame.y - juce::roundToInt (knob.getFloatHeight())), 1);
    };

    checkSizes();
    // Nothing at its stored size: neither the panels nor the 101-frame filmstrip.
    for (const auto* name : { "kestrovan_bg", "kestrovan_power_amp_bg", "kestrovan_cab", "kestrovan_power_amp_knob" })
        EXPECT_FALSE (juce::ImageCache::getFromHashCode (getCachedImageKey (name)).isValid()) << name;
    // No stored-size image may be in the cache under its key, and at most two filmstrip frames may
    // be decoded: the ones the two amp knobs show.
    EXPECT_LE (rig.amp().knobFrames->countDecodedFrames(), 2) << "only the frames the two knobs show";

    // Larger: decoded again at the new size (on a worker; the window takes it when done).
    rig.window().setSize (1600, 904);
    render (rig.window());
    // Each panel's artwork is decoded on its own: every one of them is waited for.
    const auto allShownAtTheirSize = [&]
    {
        for (const auto& panel : panels)
            if (panel.section->getBackgroundImage().getBounds().getBottomRight()
                != getShownArtworkSize (getArtworkSize (panel.artwork), panel.section->getLocalFloatBounds(), 1.0f))
                return false;
        return true;
    };
    // Up to 10 seconds are allowed for every panel's new decode to arrive.
    EXPECT_TRUE (waitUntil (allShownAtTheirSize, 10000));
    checkSizes();
}

// For controls whose look is kept as pixels, a render at the other extreme must differ by more
// than 40 pixels inside the control. A render after returning to the first value must match the
// first render exactly.
TEST (AmpPanels, ControlsKeptAsPixelsShowEveryNewValue)
{
    Rig rig;
    struct Case
    {
        const char* what;
        juce::String parameterId;
        float from, to;
        juce::Component* control;
    };
    const Case cases[] = {
        { "layered knob", ParameterIds::kestrovanGain, 0.0f, 10.0f, &rig.stomp().gain.knob },
        { "filmstrip knob", ParameterIds::powerAmpResonance, 0.0f, 10.0f, &rig.amp().volume.knob },
        { "one-image switch", ParameterIds::powerAmpOn, 0.0f, 1.0f, &rig.amp().powerButton.button },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& panel = *c.control->getParentComponent();
        // getBounds is in the parent panel's coordinates, the same coordinates as the render of
        // the panel.
        const auto area = c.control->getBounds();
        auto differingPixels = [&] (const juce::Image& a, const juce::Image& b)
        {
            int count = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
            return count;
        };

        rig.set (c.parameterId, c.from);
        const auto before = render (panel);
        rig.set (c.parameterId, c.to);
        const auto after = render (panel);
        rig.set (c.parameterId, c.from);
        const auto back = render (panel);

        EXPECT_GT (differingPixels (before, after), 40); // a filmstrip knob moves only its thin pointer
        EXPECT_EQ (differingPixels (before, back), 0);
    }
}

// Plays a 220 Hz sine, drags the stomp volume knob down with the real mouse, and expects the
// output level to fall by more than 6 dB.
TEST (AmpPanels, TurningAKnobOnScreenChangesTheSound)
{
    Rig rig;
    auto& processor = rig.processor();
    constexpr int blockSize = 256;
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int sample = 0;
    // Fills each block with a 0.1-amplitude 220 Hz sine whose phase continues across blocks
    // through sample. It returns the left channel's RMS over all the blocks, the square root of
    // the mean of each block's squared RMS.
    auto playAndMeasure = [&] (int blocks)
    {
        double sum = 0.0;
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, 0.1f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) sample / 48000.0f));
            processor.processBlock (buffer, midi);
            sum += buffer.getRMSLevel (0, 0, blockSize) * buffer.getRMSLevel (0, 0, blockSize);
        }
        return std::sqrt (sum / blocks);
    };

    // Past the first gain ramps (the impulse responses are in place once prepared).
    playAndMeasure (200);
    // The level after the warm-up blocks is the reference for the drop.
    const auto before = playAndMeasure (40);
    ASSERT_GT (before, 0.001);

    DesktopMouse mouse (rig.window());
    // Real mouse events need a display; without one, the test is skipped once the reference level
    // has been measured.
    if (! mouse.available())
        GTEST_SKIP() << "needs a display";

    // Drag the preamp's volume knob down by 150 pixels.
    auto& knob = rig.stomp().volume.knob;
    const auto start = rig.window().getLocalPoint (&knob, knob.getLocalBounds().getCentre()).toFloat();
    mouse.moveTo (start);
    // Pressed at the knob's centre, then moved down in ten 15-pixel steps with the button held.
    // The last move, 150 pixels down, is made without the button.
    mouse.moveTo (start, leftButton);
    for (int step = 1; step <= 10; ++step)
        mouse.moveTo (start + juce::Point<float> (0.0f, 15.0f * (float) step), leftButton);
    mouse.moveTo (start + juce::Point<float> (0.0f, 150.0f));
    runMessages (50);

    // After the 150-pixel drag, the volume must be below 2.
    EXPECT_LT (rig.value (ParameterIds::kestrovanVolume), 2.0f);
    // Sixty blocks are played first, so any smoothing settles before the level is measured again.
    playAndMeasure (60);
    const auto after = playAndMeasure (40);
    // A drop of 6 dB means the ratio of the RMS after to the RMS before is below about 0.501.
    EXPECT_LT (juce::Decibels::gainToDecibels (after / before), -6.0) << "before " << before << ", after " << after;
    processor.releaseResources();
}

// Saves three window screenshots: the defaults; all three stages off; and stomp and cab on, with
// the boost on, gain 8 and the power amp still off.
TEST (AmpPanels, ScreenshotsOfDefaultsEverythingOffAndBoostWithoutThePowerAmp)
{
    Rig rig;
    EXPECT_TRUE (saveScreenshot (render (rig.window()), "editor-defaults.png"));

    for (const auto* id : { &ParameterIds::stompOn, &ParameterIds::powerAmpOn, &ParameterIds::cabOn })
        rig.set (*id, 0.0f);
    // The preset bar shows the change (modified mark, undo) on its own timer: wait for it, not for a time.
    auto& presetBar = *rig.window().presetBar;
    EXPECT_TRUE (waitUntil ([&] { return presetBar.saveButton.isEnabled() && presetBar.undoButton.isEnabled(); }));
    EXPECT_TRUE (saveScreenshot (render (rig.window()), "editor-everything-off.png"));

    rig.set (ParameterIds::stompOn, 1.0f);
    rig.set (ParameterIds::cabOn, 1.0f);
    rig.set (ParameterIds::kestrovanBoost, 1.0f);
    rig.set (ParameterIds::kestrovanGain, 8.0f);
    // Only 20 ms of message time is given before the last screenshot; the preset bar already shows
    // the earlier change.
    runMessages (20);
    EXPECT_TRUE (saveScreenshot (render (rig.window()), "editor-boost-on-power-amp-off.png"));
}

TEST (AmpPanels, ArtworkDecodedAtTheSizeShownLooksAsTheStoredArtworkScaledWhenDrawn)
{
    // The panels and the filmstrip knob drawn as they are now, against their
    // stored artwork decoded whole and scaled by the renderer as it is drawn
    // (how the window drew them before). Both sample the stored pixels the
    // same way; drawn from the decoded size, the image is sampled once more,
    // by under a pixel: a touch softer, with fine grain at another phase.
    Rig rig;
    struct Case
    {
        const char* artwork;
        juce::Component* component;
        juce::Rectangle<int> storedArea; // empty: the whole image
        juce::RectanglePlacement placement;
    };
    // The panels are placed centred. The knob's reference is frame 50, cut from rows 16200 to
    // 16523 and stretched to the knob's bounds.
    const Case cases[] = {
        { "kestrovan_bg", &rig.stomp(), {}, juce::RectanglePlacement::centred },
        { "kestrovan_power_amp_bg", &rig.amp(), {}, juce::RectanglePlacement::centred },
        { "kestrovan_cab", &rig.cab(), {}, juce::RectanglePlacement::centred },
        { "kestrovan_power_amp_knob", &rig.amp().volume.knob, { 0, 50 * 324, 332, 324 }, juce::RectanglePlacement::stretchToFit },
    };
    // Puts the amp volume knob at resonance 5 before it is painted; its reference is frame 50.
    rig.set (ParameterIds::powerAmpResonance, 5.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.artwork);
        const auto [data, size] = findEmbeddedResource ((juce::String (c.artwork) + "_png").toRawUTF8());
        auto stored = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        if (! c.storedArea.isEmpty())
            stored = stored.getClippedImage (c.storedArea);

        const auto bounds = c.component->getLocalBounds();
        juce::Image now (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        juce::Image before (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            juce::Graphics g (now);
            // paint is called directly on the component, so only what the component draws itself
            // is compared, not its children.
            c.component->paint (g);
        }
        {
            juce::Graphics g (before);
            // The reference: the stored pixels, scaled by the renderer in one step into the same
            // float bounds with the case's placement.
            g.drawImage (stored, dynamic_cast<FloatPrecision&> (*c.component).getLocalFloatBounds(), c.placement);
        }

        // Only when this environment variable names a directory are both images written there, for
        // comparing by eye.
        if (auto* keep = std::getenv ("KESTROVAN_LOOK_COMPARISON_DIR"))
            for (const auto& [image, suffix] : { std::pair { now, "-now.png" }, std::pair { before, "-before.png" } })
            {
                juce::FileOutputStream out (juce::File (keep).getChildFile (juce::String (c.artwork) + suffix));
                // Moving to the start and truncating makes the output replace any earlier file of
                // the same name instead of writing into it.
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (image, out);
            }

        // Pixel by pixel, fine grain sampled at a slightly other phase differs
        // much; what the eye takes in, the mean of each 6 x 6 block, does not.
        const juce::Image::BitmapData a (now, juce::Image::BitmapData::readOnly), b (before, juce::Image::BitmapData::readOnly);
        // Returns the mean, the 99th percentile and the largest value. The percentile is the
        // sorted value at index (n − 1) × 99 / 100; for 10000 values that is index 9899.
        auto spread = [] (std::vector<int> values)
        {
            std::sort (values.begin(), values.end());
            const auto mean = std::accumulate (values.begin(), values.end(), 0.0) / (double) values.size();
            return std::tuple { mean, values[(values.size() - 1) * 99 / 100], values.back() };
        };
        std::vector<int> pixels, blocks;
        double overall = 0.0;
        constexpr int block = 6;
        // Only whole 6 × 6 blocks are compared, so up to five columns on the right and five rows
        // at the bottom are left out. Each of the four bytes of a pixel is treated as a channel.
        for (int top = 0; top + block <= now.getHeight(); top += block)
            for (int left = 0; left + block <= now.getWidth(); left += block)
                for (int channel = 0; channel < 4; ++channel)
                {
                    int sum = 0;
                    for (int y = top; y < top + block; ++y)
                        for (int x = left; x < left + block; ++x)
                        {
                            // Signed difference, now minus before. The pixel list keeps its
                            // magnitude, the block sum lets opposite signs cancel, and overall
                            // collects the signed bias.
                            const auto d = (int) a.getPixelPointer (x, y)[channel] - (int) b.getPixelPointer (x, y)[channel];
                            pixels.push_back (std::abs (d));
                            sum += d;
                            overall += d;
                        }
                    // The block's 36 signed differences are summed, and the magnitude is taken
                    // before the integer division. A block with +10 on half its values and -10 on
                    // the rest scores 0.
                    blocks.push_back (std::abs (sum) / (block * block));
                }
        const auto [pixelMean, pixel99, pixelLargest] = spread (pixels);
        const auto [blockMean, block99, blockLargest] = spread (blocks);
        // overall becomes the mean signed difference over every compared channel value.
        overall /= (double) pixels.size();
        std::cout << c.artwork << ": on the whole " << overall << " levels; pixels differ by " << pixelMean << " levels on average (99 % within " << pixel99
                  << ", largest " << pixelLargest << "); 6 x 6 blocks by " << blockMean << " (99 % within " << block99
                  << ", largest " << blockLargest << ")" << std::endl;

        // The grilles' weave is finer than the pixels shown: its moire moves with
        // the sampling phase, as it does when the window moves by a fraction.
        EXPECT_LT (std::abs (overall), 1.0);
        // On average, blocks must agree within 3 levels, and 99 % of them within 24.
        EXPECT_LT (blockMean, 3.0);
        EXPECT_LE (block99, 24);
    }
}
