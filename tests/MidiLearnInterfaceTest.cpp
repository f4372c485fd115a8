/*
 * Exercises MIDI learn through the editor window. A right click on a control opens its MIDI menu;
 * LEARN arms the processor, continuous for knobs and toggle for switches and preset menus, and
 * shows the pop-up and veil. The next fitting message on the audio path leaves a key behind, which
 * the editor's timer tick writes into the menu label and the MIDI map file before closing the
 * pop-up. LearnFixture can seed the map file in a temporary home before the processor is created,
 * and send runs one block, pumps the message loop and ticks the editor. The tests also cover
 * cancelling, clearing, pinned menus, closing the window mid-learn and the pop-up's layout.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "MidiMapManager.h"
#include "PluginParameters.h"
#include "WidgetTestSupport.h"
#include "support/TemporaryHome.h"

using namespace EditorTestSupport;
using WidgetTestSupport::leftButton;
using WidgetTestSupport::mouseEvent;
using WidgetTestSupport::rightButton;

namespace
{
    /** The product window on a processor whose MIDI map lives in a temporary home. */
    struct LearnFixture
    {
        explicit LearnFixture (const juce::String& mapAttributes = {})
        {
            // Written before the processor exists, so it starts with this mapping.
            if (mapAttributes.isNotEmpty())
                home.writeMidiMap (mapAttributes);
            fixture = std::make_unique<EditorFixture>();
            // Prepared before the window opens so processBlock can run in send.
            fixture->processor->prepareToPlay (48000.0, 256);
            fixture->openEditor();
        }

        Editor& editor() { return *fixture->editor; }
        Processor& processor() { return *fixture->processor; }
        VontraDorvoBottomSection& strip() { return editor().bottomSection; }

        // The key the map file holds for a target, or nothing when the file has no attribute for
        // it.
        std::optional<juce::String> fileKey (const juce::String& target) const { return home.midiMapKey (target); }

        /** One block with the message through the processor, then the message
            loop long enough to deliver a learned key, then one editor tick. */
        void send (const juce::MidiMessage& message, bool tick = true)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (message, 0);
            processor().processBlock (buffer, midi);
            // Thirty passes of the message loop let a key left on the audio path reach the window.
            runMessages (30);
            // Skipped when asked, or when the window has been closed.
            if (tick && fixture->editor != nullptr)
                editor().timerCallback();
        }

        float value (const juce::String& id)
        {
            auto* parameter = processor().parameters.getParameter (id);
            // Returns the value in the parameter's own range rather than 0 to 1.
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        /** A right click on a control, then "MIDI LEARN" in the menu it opened. */
        void learnThroughMenu (juce::Component& control, VontraMidiMenu& menu)
        {
            control.mouseDown (mouseEvent (control, rightButton));
            control.mouseUp (mouseEvent (control, rightButton));
            // ASSERT here returns from this helper only; the calling test goes on.
            ASSERT_TRUE (menu.isVisible()) << "the right click opens the control's MIDI menu";
            menu.learnButton.triggerClick();
            runMessages (20);
        }

        bool learning()
        {
            // True while learning in either mode.
            return processor().midiMessageProcessor.isLearningToggle() || processor().midiMessageProcessor.isLearningContinuous();
        }

        TemporaryHome home;
        std::unique_ptr<EditorFixture> fixture;
    };
}

TEST (MidiLearnInterface, AKnobLearnsAControllerAloneTheNextTickClosesThePopupAndTheKnobFollows)
{
    LearnFixture fixture;
    auto& editor = fixture.editor();
    auto& strip = fixture.strip();
    editor.stopTimer(); // this test ticks the editor itself

    fixture.learnThroughMenu (strip.inputKnob, strip.inputGainMidiMenu);
    EXPECT_TRUE (fixture.processor().midiMessageProcessor.isLearningContinuous());
    EXPECT_TRUE (editor.midiLearnPopup.isVisible());
    EXPECT_TRUE (editor.veil.isVisible());
    EXPECT_EQ (editor.midiEditorManager.getLearningTarget(), ParameterIds::inputGain);
    // Saves a snapshot of the window with the pop-up open.
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), "midi-learn-popup.png"));

    // A program change is no key for a knob: applied as usual, learning goes on.
    fixture.send (juce::MidiMessage::programChange (1, 2));
    EXPECT_TRUE (fixture.processor().midiMessageProcessor.isLearningContinuous());
    EXPECT_TRUE (editor.midiLearnPopup.isVisible());

    // The audio thread only leaves the key behind: the window's next tick
    // records it and closes the pop-up and the veil.
    fixture.send (juce::MidiMessage::controllerEvent (1, 7, 64), false);
    EXPECT_FALSE (fixture.learning());
    editor.timerCallback();
    EXPECT_EQ (strip.inputGainMidiMenu.label.getText(), "C7");
    EXPECT_EQ (fixture.fileKey (ParameterIds::inputGain).value_or ("none"), "C7");
    // 0.0 is the gain before the learn; the learning message did not move it.
    EXPECT_EQ (fixture.value (ParameterIds::inputGain), 0.0f) << "the learned message itself is not applied";
    EXPECT_FALSE (strip.inputGainMidiMenu.isVisible()) << "an unpinned menu hides";
    EXPECT_FALSE (editor.midiLearnPopup.isVisible());
    EXPECT_FALSE (editor.veil.isVisible());
    EXPECT_FALSE (editor.midiEditorManager.learnedFlag.load());

    // Every value of controller 7 now moves the knob.
    auto* gain = fixture.processor().parameters.getParameter (ParameterIds::inputGain);
    for (const auto controllerValue : { 127, 0, 64 })
    {
        fixture.send (juce::MidiMessage::controllerEvent (3, 7, controllerValue));
        // The knob's range has a step of its own: the value lands on the nearest step.
        const auto expected = gain->convertTo0to1 (gain->convertFrom0to1 ((float) controllerValue / 127.0f));
        EXPECT_NEAR (gain->getValue(), expected, 1.0e-6f);
        EXPECT_NEAR (strip.inputKnob.valueToProportionOfLength (strip.inputKnob.getValue()), expected, 1.0e-3);
    }
}

TEST (MidiLearnInterface, ASwitchLearnsAProgramChangeOrAValuedController)
{
    struct Case { juce::MidiMessage message; const char* key; };
    // A switch keeps a controller's value in its key (C64_127), unlike a knob.
    const Case cases[] = { { juce::MidiMessage::programChange (1, 5), "P5" },
                           { juce::MidiMessage::controllerEvent (2, 64, 127), "C64_127" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        LearnFixture fixture;
        auto& footswitch = fixture.editor().mainSection.kestrovanSubsection.powerButton;
        const auto stompBefore = fixture.value (ParameterIds::stompOn);

        fixture.learnThroughMenu (footswitch.button, footswitch.midiMenu);
        auto& menu = footswitch.midiMenu;
        EXPECT_TRUE (fixture.processor().midiMessageProcessor.isLearningToggle());

        fixture.send (c.message);
        EXPECT_EQ (menu.label.getText(), c.key);
        EXPECT_EQ (fixture.fileKey (ParameterIds::stompOn).value_or ("none"), c.key);
        // The learning message does not switch the stomp stage.
        EXPECT_EQ (fixture.value (ParameterIds::stompOn), stompBefore);
        EXPECT_FALSE (fixture.editor().midiLearnPopup.isVisible());

        fixture.send (c.message);
        EXPECT_NE (fixture.value (ParameterIds::stompOn), stompBefore) << "the key now switches the stomp stage";
        EXPECT_EQ (footswitch.button.getToggleState(), fixture.value (ParameterIds::stompOn) > 0.5f) << "and the footswitch follows";
    }
}

TEST (MidiLearnInterface, CancelAClickOnThePopupOrOnTheVeilLearnNothing)
{
    enum class Way { cancelButton, popupBody, veil };
    for (const auto way : { Way::cancelButton, Way::popupBody, Way::veil })
    {
        SCOPED_TRACE ((int) way);
        // Controller 7 is already mapped to output gain, so every way of cancelling must leave
        // that mapping working.
        LearnFixture fixture ("output-gain=\"C7\"");
        auto& editor = fixture.editor();
        fixture.learnThroughMenu (fixture.strip().inputKnob, fixture.strip().inputGainMidiMenu);
        ASSERT_TRUE (fixture.learning());

        if (way == Way::cancelButton)
            editor.midiLearnPopup.cancelButton.triggerClick();
        else if (way == Way::popupBody)
            editor.midiLearnPopup.mouseDown (mouseEvent (editor.midiLearnPopup, leftButton));
        else
            editor.veil.mouseDown (mouseEvent (editor.veil, leftButton));
        runMessages (20);

        EXPECT_FALSE (fixture.learning());
        EXPECT_FALSE (editor.midiLearnPopup.isVisible());
        EXPECT_FALSE (editor.veil.isVisible());
        EXPECT_FALSE (fixture.strip().inputGainMidiMenu.isVisible());

        fixture.send (juce::MidiMessage::controllerEvent (1, 7, 127));
        // Value 127 drives output gain to 12, the top of its range.
        EXPECT_EQ (fixture.value (ParameterIds::outputGain), 12.0f) << "the controller keeps its own mapping";
        EXPECT_FALSE (fixture.fileKey (ParameterIds::inputGain).has_value());
        // "---" is what a menu shows with no key.
        EXPECT_EQ (fixture.strip().inputGainMidiMenu.label.getText(), "---");
    }
}

TEST (MidiLearnInterface, ClearRemovesTheMappingAtOnce)
{
    LearnFixture fixture ("input-gain=\"C7\"");
    auto& editor = fixture.editor();
    auto& strip = fixture.strip();
    EXPECT_EQ (strip.inputGainMidiMenu.label.getText(), "C7");

    fixture.learnThroughMenu (strip.inputKnob, strip.inputGainMidiMenu);
    editor.midiLearnPopup.clearButton.triggerClick();
    runMessages (20);

    EXPECT_EQ (strip.inputGainMidiMenu.label.getText(), "---");
    // Clearing writes an empty attribute rather than removing it, so the result is "" and not
    // "none".
    EXPECT_EQ (fixture.fileKey (ParameterIds::inputGain).value_or ("none"), "");
    EXPECT_FALSE (fixture.learning());
    EXPECT_FALSE (editor.midiLearnPopup.isVisible());
    EXPECT_FALSE (editor.veil.isVisible());

    fixture.send (juce::MidiMessage::controllerEvent (1, 7, 127));
    EXPECT_EQ (fixture.value (ParameterIds::inputGain), 0.0f);

    // Clearing a target that has no key still writes its empty attribute.
    fixture.learnThroughMenu (strip.gateKnob, strip.gateMidiMenu);
    editor.midiLearnPopup.clearButton.triggerClick();
    runMessages (20);
    EXPECT_EQ (strip.gateMidiMenu.label.getText(), "---");
    EXPECT_EQ (fixture.fileKey (ParameterIds::gateThreshold).value_or ("none"), "");
}

TEST (MidiLearnInterface, APinnedMenuStaysOpenAfterALearn)
{
    LearnFixture fixture;
    auto& editor = fixture.editor();
    auto& menu = fixture.strip().transposeMidiMenu;

    editor.midiMapButton.triggerClick();
    runMessages (20);
    // The map button opens this menu already pinned.
    ASSERT_TRUE (menu.isVisible() && menu.pinned);

    menu.learnButton.triggerClick();
    runMessages (20);
    fixture.send (juce::MidiMessage::controllerEvent (1, 9, 3));
    EXPECT_EQ (menu.label.getText(), "C9");
    EXPECT_TRUE (menu.isVisible());
    EXPECT_FALSE (editor.midiLearnPopup.isVisible());
}

TEST (MidiLearnInterface, PresetMenusLearnToggleStyleAndAnEmptyTargetArmsNothing)
{
    LearnFixture fixture ("switch_preset_next=\"P3\"");
    auto& editor = fixture.editor();
    auto& menu = editor.nextPresetMidiMenu;
    EXPECT_EQ (menu.label.getText(), "P3");

    // Learning with an empty target arms neither mode and shows no pop-up.
    editor.midiEditorManager.beginLearning ({}, &menu, true);
    EXPECT_FALSE (fixture.learning());
    EXPECT_FALSE (editor.midiLearnPopup.isVisible());

    editor.presetBar->onNextRightClick();
    ASSERT_TRUE (menu.isVisible());
    menu.learnButton.triggerClick();
    runMessages (20);
    EXPECT_TRUE (fixture.processor().midiMessageProcessor.isLearningToggle());
    fixture.send (juce::MidiMessage::controllerEvent (1, 20, 1));
    // Toggle-style learning keeps the controller's value, giving C20_1.
    EXPECT_EQ (menu.label.getText(), "C20_1");
    EXPECT_EQ (fixture.fileKey (MidiCommands::switchPresetNext).value_or ("none"), "C20_1");
}

TEST (MidiLearnInterface, ClosingTheEditorWhileLearningLeavesTheNextMessageItsAction)
{
    LearnFixture fixture ("output-gain=\"C7\"");
    fixture.learnThroughMenu (fixture.strip().inputKnob, fixture.strip().inputGainMidiMenu);
    ASSERT_TRUE (fixture.processor().midiMessageProcessor.isLearningContinuous());

    // The host closes the window while the learn pop-up is still open.
    fixture.fixture->closeEditor();
    EXPECT_FALSE (fixture.learning());

    fixture.send (juce::MidiMessage::controllerEvent (1, 7, 127));
    // Controller 7 still reaches output gain through its old mapping instead of being taken as a
    // learn.
    EXPECT_EQ (fixture.value (ParameterIds::outputGain), 12.0f) << "the user's next move is applied, not swallowed";
    EXPECT_FALSE (fixture.fileKey (ParameterIds::inputGain).has_value());

    // A new window learns as before.
    fixture.fixture->openEditor();
    fixture.learnThroughMenu (fixture.strip().inputKnob, fixture.strip().inputGainMidiMenu);
    fixture.send (juce::MidiMessage::controllerEvent (1, 8, 3));
    EXPECT_EQ (fixture.fileKey (ParameterIds::inputGain).value_or ("none"), "C8");
    EXPECT_EQ (fixture.strip().inputGainMidiMenu.label.getText(), "C8");
}

TEST (MidiLearnInterface, ThePopupLaysOutItsLineAndButtonsByItsHeight)
{
    LearnFixture fixture;
    auto& editor = fixture.editor();
    fixture.learnThroughMenu (fixture.strip().outputKnob, fixture.strip().outputGainMidiMenu);
    auto& popup = editor.midiLearnPopup;
    ASSERT_TRUE (popup.isVisible());

    // The pop-up is 0.28 of the 706-pixel window height tall and four times that wide, centred at
    // (625, 353).
    const auto h = 0.28f * 706.0f, w = 4.0f * h;
    EXPECT_TRUE (rectanglesNear (popup.getFloatBounds(), juce::Rectangle<float> (w, h).withCentre ({ 625.0f, 353.0f }), 0.01f));
    const auto origin = popup.getLocalFloatBounds().getPosition();

    const auto label = popup.waitingLabel.getFloatBounds() - origin;
    // The waiting line spans the full width, 0.17 h tall, centred at 0.22 h.
    EXPECT_TRUE (rectanglesNear (label, { 0.0f, 0.22f * h - 0.085f * h, w, 0.17f * h }, 1.0e-3f));
    EXPECT_NEAR (popup.waitingLabel.getFont().getHeight(), 0.17f * h, 1.0e-3f);
    EXPECT_EQ (popup.waitingLabel.getText(), "W A I T I N G   F O R   M I D I   I N P U T");

    // Both buttons are 0.6 h by 0.15 h, centred across the width at 0.5 h and 0.75 h down.
    for (auto [button, centreY] : { std::pair { &popup.clearButton, 0.5f }, std::pair { &popup.cancelButton, 0.75f } })
        EXPECT_TRUE (rectanglesNear (button->getFloatBounds() - origin,
                                     juce::Rectangle<float> (0.6f * h, 0.15f * h).withCentre ({ 0.5f * w, centreY * h }), 1.0e-3f));
    EXPECT_FALSE (popup.getQuitButton().isVisible());
}
