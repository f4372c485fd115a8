/*
 * Tests for VontraEditorSection, which builds a section through a fixed sequence of overridable
 * hooks, binds controls to parameters through holders and wires each control's MIDI menu.
 * RecordingSection appends a name to calls from every hook, so the exact order run by
 * initialiseSection, by a bounds change and by setScale can be compared, and its connectComponents
 * connects a visible slider with pop-up and menu and a hidden toggle with menu. TreeProcessor
 * supplies the parameter tree, and MidiMapManager is a shared instance whose mappings outlive each
 * section.
 */
#include <gtest/gtest.h>

#include "DorvoEditablePopupValueLabel.h"
#include "DorvoHorizontalSliderWithPopup.h"
#include "FloatPrecisionToggleButton.h"
#include "VontraEditorSection.h"
#include "VontraMidiMenu.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

namespace
{
    /** Records the order in which the framework runs its hooks. */
    struct RecordingSection : VontraEditorSection
    {
        explicit RecordingSection (juce::AudioProcessorValueTreeState& tree) : VontraEditorSection (tree)
        {
            // Called from the derived constructor, after its members exist and once its overrides
            // are in force, so the recorded hooks dispatch here and connectComponents can use mix
            // and on.
            initialiseSection();
        }

        void initialiseHookA() override { calls.add ("A"); }
        void initialiseHookB() override { calls.add ("B"); }
        void connectComponents() override
        {
            calls.add ("connect");
            // The final flag decides visibility on connection: the mix slider is shown, the on
            // button stays hidden.
            addConnectedSliderWithPopupAndMidi (mixHolder, mix, mixMenu, "mix", mixPopup, true);
            addAndConnectButtonWithMidi (onHolder, on, onMenu, "on", false);
        }
        void initialiseHookC() override { calls.add ("C"); }
        void setupMidiMenus() override { calls.add ("setupMidi"); }
        void setMidiLearnLambdasForSubsections() override
        {
            // Records whether the mix menu is already a child of the section when this hook runs;
            // the expected order requires that it is.
            calls.add (juce::String ("learnLambdas menusAreChildren=") + (mixMenu.getParentComponent() == this ? "yes" : "no"));
        }
        void setMidiRightClickLambdas() override { calls.add ("rightClick"); }
        void initialiseHookD() override { calls.add ("D"); }
        void setLambdas() override { calls.add ("lambdas"); }
        void initialiseHookE() override { calls.add ("E"); }
        void resizedHookA() override { calls.add ("resizedA"); }
        void resizedHookB() override { calls.add ("resizedB"); }
        void placeComponents() override { calls.add ("place"); }
        void scaleChanged (float value) override { calls.add ("scaleChanged " + juce::String (value, 2)); }

        using ComponentParameterConnections::addConnectedSlider;

        juce::StringArray calls;
        DorvoHorizontalSliderWithPopup mix { "mix" };
        DorvoEditablePopupValueLabel mixPopup;
        VontraMidiMenu mixMenu { "mix Midi Menu" }, onMenu { "on Midi Menu" };
        FloatPrecisionToggleButton on { "on" };
        // Declared after their controls, so that they are destroyed before them.
        SliderHolder mixHolder;
        ButtonHolder onHolder;
    };
}

TEST (Sections, RunTheirHooksInTheirFixedOrder)
{
    TreeProcessor processor;
    RecordingSection section (processor.tree);
    EXPECT_EQ (section.calls, juce::StringArray ({ "A", "B", "connect", "C", "setupMidi", "learnLambdas menusAreChildren=yes",
                                                   "rightClick", "D", "lambdas", "E" }));

    section.calls.clear();
    section.setFloatBounds (0.0f, 0.0f, 300.0f, 200.0f);
    EXPECT_EQ (section.calls.joinIntoString (" "), "resizedA resizedB place resizedA resizedB place")
        << "once for the bounds change, once for the float bounds";

    section.calls.clear();
    section.setScale (2.0f);
    EXPECT_FLOAT_EQ (section.getScale(), 2.0f);
    EXPECT_EQ (section.calls, juce::StringArray ({ "scaleChanged 7.40" }));
}

TEST (Sections, BindControlsToParametersWithVisibilityAsAsked)
{
    TreeProcessor processor;
    RecordingSection section (processor.tree);

    EXPECT_EQ (section.mix.getParentComponent(), &section);
    EXPECT_TRUE (section.mix.isVisible());
    EXPECT_EQ (section.on.getParentComponent(), &section);
    EXPECT_FALSE (section.on.isVisible()) << "connected hidden, shown later by the section";
    EXPECT_EQ (section.mixPopup.getParentComponent(), &section);
    EXPECT_FALSE (section.mixPopup.isVisible());

    // Setting a parameter on the processor moves its attached control: the slider to 0.25 and the
    // toggle on.
    processor.set ("mix", 0.25f);
    EXPECT_DOUBLE_EQ (section.mix.getValue(), 0.25);
    processor.set ("on", 1.0f);
    EXPECT_TRUE (section.on.getToggleState());

    // Reconnecting a holder replaces its attachment: the slider follows only the new parameter.
    section.addConnectedSlider (section.mixHolder, section.mix, "gain", true);
    processor.set ("gain", 6.0f);
    EXPECT_DOUBLE_EQ (section.mix.getValue(), 6.0);
    processor.set ("mix", 0.75f);
    EXPECT_DOUBLE_EQ (section.mix.getValue(), 6.0);
}

TEST (Sections, WireMenusToTheirControlsRightClicks)
{
    TreeProcessor processor;
    RecordingSection section (processor.tree);
    // Menus are listed in the order their controls were connected, anchored to those controls, and
    // show three dashes while unmapped.
    EXPECT_EQ (section.getMidiMenus(), juce::Array<VontraMidiMenu*> ({ &section.mixMenu, &section.onMenu }));
    EXPECT_EQ (section.mixMenu.anchor, static_cast<FloatPrecision*> (&section.mix));
    EXPECT_EQ (section.onMenu.anchor, static_cast<FloatPrecision*> (&section.on));
    EXPECT_EQ (section.mixMenu.label.getText(), "---");

    juce::String learned;
    section.onMidiLearnRequested = [&] (juce::String target, VontraMidiMenu*) { learned = target; };
    // The learn click reports the parameter ID the button was connected to.
    section.onMenu.onLearnClicked();
    EXPECT_EQ (learned, "on");

    // Slider: a right click opens the menu and hides the value pop-up; leaving starts the hide timer.
    section.mix.setBounds (10, 10, 100, 20);
    section.mixPopup.setVisible (true);
    section.mix.setValue (0.5);
    section.mix.mouseDown (mouseEvent (section.mix, rightButton));
    section.mix.mouseUp (mouseEvent (section.mix, rightButton));
    EXPECT_TRUE (section.mixMenu.isVisible());
    EXPECT_FALSE (section.mixPopup.isVisible());
    // The right click leaves the slider's value unchanged.
    EXPECT_DOUBLE_EQ (section.mix.getValue(), 0.5);
    section.mix.mouseExit (mouseEvent (section.mix, {}));
    EXPECT_TRUE (section.mixMenu.isTimerRunning());
    // A second right-button release while the menu is open closes it again.
    section.mix.mouseUp (mouseEvent (section.mix, rightButton));
    EXPECT_FALSE (section.mixMenu.isVisible());

    // Toggle: the same through onRightClick and onMouseExit, and no toggle.
    section.on.setBounds (10, 40, 20, 20);
    const bool before = section.on.getToggleState();
    section.on.mouseUp (mouseEvent (section.on, rightButton));
    EXPECT_TRUE (section.onMenu.isVisible());
    EXPECT_EQ (section.on.getToggleState(), before);

    // Pinned: right clicks do nothing, leaving never starts the timer.
    section.setMidiMenusVisible (true);
    // The timer may still be running from the earlier exit, so it is stopped first; the pinned
    // exit must not restart it.
    section.mixMenu.stopTimer();
    section.mix.mouseUp (mouseEvent (section.mix, rightButton));
    section.on.mouseUp (mouseEvent (section.on, rightButton));
    section.mix.mouseExit (mouseEvent (section.mix, {}));
    EXPECT_TRUE (section.mixMenu.isVisible());
    EXPECT_TRUE (section.onMenu.isVisible());
    EXPECT_FALSE (section.mixMenu.isTimerRunning());
}

TEST (Sections, ConvertReferenceArtworkRectanglesOntoTheirFractionalOrigin)
{
    TreeProcessor processor;
    RecordingSection section (processor.tree);
    section.referenceHeight = 1653;
    section.referenceWidth = 2000;
    // Both references give scale 0.5, from 826.5 / 1653 and 1000 / 2000, and only the origin's
    // fractional part is added back: 100 × 0.5 + 0.25 = 50.25 and 200 × 0.5 + 0.5 = 100.5, while
    // sizes are just scaled to 150 and 200.
    section.setFloatBounds (10.25f, 3.5f, 1000.0f, 826.5f);

    const auto byHeight = section.scaleReferenceByHeight (100, 200, 300, 400);
    EXPECT_FLOAT_EQ (byHeight.getX(), 50.25f);
    EXPECT_FLOAT_EQ (byHeight.getY(), 100.5f);
    EXPECT_FLOAT_EQ (byHeight.getWidth(), 150.0f);
    EXPECT_FLOAT_EQ (byHeight.getHeight(), 200.0f);

    const auto byWidth = section.scaleReferenceByWidth (100, 200, 300, 400);
    EXPECT_FLOAT_EQ (byWidth.getX(), 50.25f);
    EXPECT_FLOAT_EQ (byWidth.getY(), 100.5f);
    EXPECT_FLOAT_EQ (byWidth.getWidth(), 150.0f);
}

namespace
{
    // A minimal section with one visible toggle and its menu, used by the map test.
    struct BoostSection : VontraEditorSection
    {
        explicit BoostSection (juce::AudioProcessorValueTreeState& tree) : VontraEditorSection (tree) { initialiseSection(); }
        void connectComponents() override { addAndConnectButtonWithMidi (holder, boost, menu, "boost", true); }

        FloatPrecisionToggleButton boost { "boost" };
        VontraMidiMenu menu { "boost Midi Menu" };
        ButtonHolder holder; // after its control: destroyed before it
    };
}

TEST (Sections, MenusShowTheMappedKeyAndFollowTheMap)
{
    TreeProcessor processor;
    auto map = MidiMapManager::getSharedInstance();
    // The mapping is recorded before the section exists, so the menu has to pick up the key during
    // setup.
    map->recordLearnedMapping ("C21", "boost");

    {
        BoostSection section (processor.tree);
        EXPECT_EQ (section.menu.label.getText(), "C21");

        // The map relabels the registered menu when the target loses its key.
        map->clearTarget ("boost");
        EXPECT_EQ (section.menu.label.getText(), "---");
    }

    // A destroyed menu is forgotten: clearing again touches nothing.
    map->clearTarget ("boost");
}
