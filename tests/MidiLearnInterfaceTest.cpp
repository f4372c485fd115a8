#include <gtest/gtest.h>

#include "DorvoEditablePopupValueLabel.h"
#include "DorvoHorizontalSliderWithPopup.h"
#include "FloatPrecisionToggleButton.h"
#include "MidiEditorManager.h"
#include "MidiMapManager.h"
#include "PluginParameters.h"
#include "Processor.h"
#include "VontraBackgroundVeil.h"
#include "VontraDorvoTopToggleIconButton.h"
#include "VontraEditorSection.h"
#include "VontraMidiLearnPopup.h"
#include "VontraMidiMenu.h"
#include "WidgetTestSupport.h"
#include "support/Screenshot.h"
#include "support/TemporaryHome.h"

using namespace WidgetTestSupport;

namespace
{
    /** A section with the stomp switch and the gain knob, wired as the amp panels wire theirs. */
    struct StompSection : VontraEditorSection
    {
        explicit StompSection (juce::AudioProcessorValueTreeState& tree) : VontraEditorSection (tree) { initialiseSection(); }

        void connectComponents() override
        {
            addAndConnectButtonWithMidi (stompHolder, stomp, stompMenu, ParameterIds::stompOn, true);
            addConnectedSliderWithPopupAndMidi (gainHolder, gain, gainMenu, ParameterIds::kestrovanGain, gainPopup, true);
        }

        void placeComponents() override
        {
            stomp.setFloatBounds (100.0f, 100.0f, 60.0f, 30.0f);
            gain.setFloatBounds (300.0f, 100.0f, 200.0f, 30.0f);
        }

        ButtonHolder stompHolder;
        SliderHolder gainHolder;
        FloatPrecisionToggleButton stomp { "stomp" };
        DorvoHorizontalSliderWithPopup gain { "gain" };
        DorvoEditablePopupValueLabel gainPopup;
        VontraMidiMenu stompMenu { "stomp Midi Menu" }, gainMenu { "gain Midi Menu" };
    };

    /** The processor with a section, the learn pop-up, the veil and the MIDI-map
        toggle, wired as the editor wires them; the MIDI map lives in a temporary home. */
    struct LearnFixture
    {
        explicit LearnFixture (const juce::String& mapAttributes = {})
        {
            writeMidiMap (mapAttributes);
            processor = std::make_unique<Processor>();
            processor->prepareToPlay (48000.0, 256);

            section = std::make_unique<StompSection> (processor->parameters);
            editor.setSize (1250, 706);
            editor.addAndMakeVisible (*section);
            section->setFloatBounds (0.0f, 0.0f, 1250.0f, 400.0f);
            section->setMidiMenuScale (0.045f * 706.0f);
            editor.addChildComponent (veil);
            editor.addChildComponent (popup);
            editor.addChildComponent (presetMenu);
            veil.setFloatBounds (0.0f, 0.0f, 1250.0f, 706.0f);

            createManager();
        }

        void createManager()
        {
            manager = std::make_unique<MidiEditorManager> (&processor->midiMessageProcessor, &popup, &midiMapButton, &veil);
            manager->relayout = [this] { placePopup(); };
            manager->showAllMenus = [this] (bool shown) { section->setMidiMenusVisible (shown); shownAll.add (shown); };
            manager->setLambdas();
            section->onMidiLearnRequested = [this] (juce::String target, VontraMidiMenu* menu)
            {
                manager->startLearning (processor->parameters, target, menu);
            };
        }

        /** Where the editor puts the pop-up: 0.28 H high, four times as wide, centred. */
        void placePopup()
        {
            const auto h = 0.28f * 706.0f;
            popup.setFloatBounds (625.0f - 2.0f * h, 353.0f - 0.5f * h, 4.0f * h, h);
        }

        static void writeMidiMap (const juce::String& attributes)
        {
            if (attributes.isEmpty())
                return;
            const auto file = MidiMapManager::getMapFolder().getChildFile ("MidiMap.xml");
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Kestrovan_MidiMap " + attributes + "/>\n");
        }

        /** The key the map file holds for a target; nothing when it has no attribute. */
        static std::optional<juce::String> fileKey (const juce::String& target)
        {
            const auto xml = juce::XmlDocument::parse (MidiMapManager::getMapFolder().getChildFile ("MidiMap.xml"));
            if (xml == nullptr || ! xml->hasAttribute (target))
                return std::nullopt;
            return xml->getStringAttribute (target);
        }

        /** One block with the message through the processor, then the message loop
            long enough to deliver a learned key. */
        void send (const juce::MidiMessage& message)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (message, 0);
            processor->processBlock (buffer, midi);
            runMessages (30);
        }

        /** What the editor's 30 Hz timer does at the end of a learn. */
        void timerTick()
        {
            if (manager->learnedFlag.load())
            {
                popup.setVisible (false);
                popup.onClose();
                manager->learnedFlag.exchange (false);
            }
        }

        float value (const juce::String& id)
        {
            auto* parameter = processor->parameters.getParameter (id);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        /** A right click on a control, then "MIDI LEARN" in the menu it opened. */
        void learnThroughMenu (juce::Component& control, VontraMidiMenu& menu)
        {
            control.mouseDown (mouseEvent (control, rightButton));
            control.mouseUp (mouseEvent (control, rightButton));
            ASSERT_TRUE (menu.isVisible()) << "the right click opens the control's MIDI menu";
            menu.learnButton.triggerClick();
            runMessages (20);
        }

        bool learning() const
        {
            return processor->midiMessageProcessor.isLearningToggle() || processor->midiMessageProcessor.isLearningContinuous();
        }

        TemporaryHome home;
        std::unique_ptr<Processor> processor;
        juce::Component editor;
        std::unique_ptr<StompSection> section;
        VontraBackgroundVeil veil;
        VontraMidiLearnPopup popup;
        VontraDorvoTopToggleIconButton midiMapButton { "midi" };
        VontraMidiMenu presetMenu { "NextPresetMidiMenu" };
        std::unique_ptr<MidiEditorManager> manager;
        juce::Array<bool> shownAll;
    };
}

TEST (MidiLearnInterface, ASwitchLearnsAProgramChangeOrAValuedControllerAndTheNextTickClosesThePopup)
{
    struct Case { juce::MidiMessage message; const char* key; };
    const Case cases[] = { { juce::MidiMessage::programChange (1, 5), "P5" },
                           { juce::MidiMessage::controllerEvent (2, 64, 127), "C64_127" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        LearnFixture fixture;
        auto& section = *fixture.section;
        const auto stompBefore = fixture.value (ParameterIds::stompOn);

        fixture.learnThroughMenu (section.stomp, section.stompMenu);
        EXPECT_TRUE (fixture.processor->midiMessageProcessor.isLearningToggle());
        EXPECT_TRUE (fixture.popup.isVisible());
        EXPECT_TRUE (fixture.veil.isVisible());
        EXPECT_EQ (fixture.manager->getLearningTarget(), ParameterIds::stompOn);

        fixture.send (c.message);
        EXPECT_EQ (section.stompMenu.label.getText(), c.key);
        EXPECT_EQ (fixture.fileKey (ParameterIds::stompOn).value_or ("none"), c.key);
        EXPECT_EQ (fixture.value (ParameterIds::stompOn), stompBefore) << "a learned message is not applied";
        EXPECT_FALSE (fixture.learning());
        EXPECT_FALSE (section.stompMenu.isVisible()) << "an unpinned menu hides";
        EXPECT_EQ (fixture.manager->getLearningMenu(), nullptr);

        // The pop-up and the veil stay until the editor's next timer tick.
        EXPECT_TRUE (fixture.manager->learnedFlag.load());
        EXPECT_TRUE (fixture.popup.isVisible());
        fixture.timerTick();
        EXPECT_FALSE (fixture.popup.isVisible());
        EXPECT_FALSE (fixture.veil.isVisible());
        EXPECT_FALSE (fixture.manager->learnedFlag.load());

        // From now on the key switches the stomp stage, and the switch follows.
        fixture.send (c.message);
        EXPECT_NE (fixture.value (ParameterIds::stompOn), stompBefore);
        EXPECT_EQ (section.stomp.getToggleState(), fixture.value (ParameterIds::stompOn) > 0.5f);
    }
}

TEST (MidiLearnInterface, AKnobLearnsAControllerAloneAndFollowsIt)
{
    LearnFixture fixture;
    auto& section = *fixture.section;

    fixture.learnThroughMenu (section.gain, section.gainMenu);
    EXPECT_TRUE (fixture.processor->midiMessageProcessor.isLearningContinuous());

    // A program change is no key for a knob: applied as usual, learning goes on.
    fixture.send (juce::MidiMessage::programChange (1, 2));
    EXPECT_TRUE (fixture.processor->midiMessageProcessor.isLearningContinuous());
    EXPECT_FALSE (fixture.manager->learnedFlag.load());
    EXPECT_TRUE (fixture.popup.isVisible());

    fixture.send (juce::MidiMessage::controllerEvent (1, 7, 64));
    EXPECT_EQ (section.gainMenu.label.getText(), "C7");
    EXPECT_EQ (fixture.fileKey (ParameterIds::kestrovanGain).value_or ("none"), "C7");
    fixture.timerTick();
    EXPECT_FALSE (fixture.popup.isVisible());

    // Every value of controller 7 now moves the knob.
    auto* gain = fixture.processor->parameters.getParameter (ParameterIds::kestrovanGain);
    for (const auto controllerValue : { 127, 0, 32 })
    {
        fixture.send (juce::MidiMessage::controllerEvent (1, 7, controllerValue));
        // The knob's range has a step of its own: the value lands on the nearest step.
        const auto expected = gain->convertTo0to1 (gain->convertFrom0to1 ((float) controllerValue / 127.0f));
        EXPECT_NEAR (gain->getValue(), expected, 1.0e-6f);
        EXPECT_NEAR (section.gain.valueToProportionOfLength (section.gain.getValue()), expected, 1.0e-3);
    }
}

TEST (MidiLearnInterface, CancelAndAClickOnThePopupLearnNothingAndLeaveTheMessageItsAction)
{
    for (const auto byBody : { false, true })
    {
        SCOPED_TRACE (byBody ? "click on the pop-up" : "C A N C E L");
        LearnFixture fixture ("input-gain=\"C7\"");
        fixture.learnThroughMenu (fixture.section->gain, fixture.section->gainMenu);
        ASSERT_TRUE (fixture.learning());

        if (byBody)
            fixture.popup.mouseDown (mouseEvent (fixture.popup.waitingLabel, leftButton).getEventRelativeTo (&fixture.popup));
        else
            fixture.popup.cancelButton.triggerClick();
        runMessages (20);

        EXPECT_FALSE (fixture.learning());
        EXPECT_FALSE (fixture.popup.isVisible());
        EXPECT_FALSE (fixture.veil.isVisible());
        EXPECT_FALSE (fixture.section->gainMenu.isVisible());

        fixture.send (juce::MidiMessage::controllerEvent (1, 7, 127));
        EXPECT_EQ (fixture.value (ParameterIds::inputGain), 12.0f) << "the controller keeps its mapping";
        EXPECT_FALSE (fixture.fileKey (ParameterIds::kestrovanGain).has_value());
        EXPECT_EQ (fixture.section->gainMenu.label.getText(), "---");
        EXPECT_FALSE (fixture.manager->learnedFlag.load());
    }
}

TEST (MidiLearnInterface, ClearRemovesTheMappingAtOnce)
{
    LearnFixture fixture ("stomp-on=\"P5\"");
    auto& section = *fixture.section;
    EXPECT_EQ (section.stompMenu.label.getText(), "P5");

    fixture.learnThroughMenu (section.stomp, section.stompMenu);
    fixture.popup.clearButton.triggerClick();
    runMessages (20);

    EXPECT_EQ (section.stompMenu.label.getText(), "---");
    EXPECT_EQ (fixture.fileKey (ParameterIds::stompOn).value_or ("none"), "");
    EXPECT_FALSE (fixture.learning());
    EXPECT_FALSE (fixture.popup.isVisible());
    EXPECT_FALSE (fixture.veil.isVisible());

    const auto before = fixture.value (ParameterIds::stompOn);
    fixture.send (juce::MidiMessage::programChange (1, 5));
    EXPECT_EQ (fixture.value (ParameterIds::stompOn), before);

    // Clearing a target that has no key still writes its empty attribute.
    fixture.learnThroughMenu (section.gain, section.gainMenu);
    fixture.popup.clearButton.triggerClick();
    runMessages (20);
    EXPECT_EQ (section.gainMenu.label.getText(), "---");
    EXPECT_EQ (fixture.fileKey (ParameterIds::kestrovanGain).value_or ("none"), "");
}

TEST (MidiLearnInterface, TheMidiMapButtonPinsMenusThatStayOpenAfterALearn)
{
    LearnFixture fixture;
    auto& section = *fixture.section;

    fixture.midiMapButton.triggerClick();
    runMessages (20);
    ASSERT_EQ (fixture.shownAll, juce::Array<bool> ({ true }));
    EXPECT_TRUE (section.stompMenu.isVisible() && section.stompMenu.pinned);
    EXPECT_TRUE (section.gainMenu.isVisible() && section.gainMenu.pinned);

    section.stompMenu.learnButton.triggerClick();
    runMessages (20);
    fixture.send (juce::MidiMessage::programChange (1, 9));
    EXPECT_EQ (section.stompMenu.label.getText(), "P9");
    EXPECT_TRUE (section.stompMenu.isVisible()) << "a pinned menu stays";

    fixture.midiMapButton.triggerClick();
    runMessages (20);
    EXPECT_EQ (fixture.shownAll, juce::Array<bool> ({ true, false }));
    EXPECT_FALSE (section.stompMenu.isVisible());
}

TEST (MidiLearnInterface, PresetMenusLearnToggleStyleAndAnEmptyTargetArmsNothing)
{
    LearnFixture fixture ("switch_preset_next=\"P3\"");
    auto& menu = fixture.presetMenu;
    fixture.manager->setupPresetMidiMenu (&menu, MidiCommands::switchPresetNext);
    EXPECT_EQ (menu.label.getText(), "P3");

    fixture.manager->beginLearning ({}, &menu, true);
    EXPECT_FALSE (fixture.learning());
    EXPECT_FALSE (fixture.popup.isVisible());

    menu.setVisible (true);
    menu.learnButton.triggerClick();
    runMessages (20);
    EXPECT_TRUE (fixture.processor->midiMessageProcessor.isLearningToggle());
    fixture.send (juce::MidiMessage::controllerEvent (1, 20, 1));
    EXPECT_EQ (menu.label.getText(), "C20_1");
    EXPECT_EQ (fixture.fileKey (MidiCommands::switchPresetNext).value_or ("none"), "C20_1");

    // Clearing through the map shows "---" in the registered preset menu.
    MidiMapManager::getSharedInstance()->clearTarget (MidiCommands::switchPresetNext);
    EXPECT_EQ (menu.label.getText(), "---");
}

TEST (MidiLearnInterface, ClosingTheEditorWhileLearningLeavesTheNextMessageItsAction)
{
    LearnFixture fixture ("input-gain=\"C7\"");
    fixture.learnThroughMenu (fixture.section->gain, fixture.section->gainMenu);
    ASSERT_TRUE (fixture.processor->midiMessageProcessor.isLearningContinuous());

    // The editor goes, with its learn pop-up still open.
    fixture.manager.reset();
    EXPECT_FALSE (fixture.learning());

    fixture.send (juce::MidiMessage::controllerEvent (1, 7, 127));
    EXPECT_EQ (fixture.value (ParameterIds::inputGain), 12.0f) << "the user's next move is applied, not swallowed";
    EXPECT_EQ (fixture.fileKey (ParameterIds::kestrovanGain), std::nullopt);
    EXPECT_EQ (MidiMapManager::getSharedInstance()->findTarget ("C7"), ParameterIds::inputGain);

    // A new editor learns as before (its menus start hidden).
    fixture.section->gainMenu.setVisible (false);
    fixture.createManager();
    fixture.learnThroughMenu (fixture.section->gain, fixture.section->gainMenu);
    fixture.send (juce::MidiMessage::controllerEvent (1, 8, 3));
    EXPECT_EQ (fixture.fileKey (ParameterIds::kestrovanGain).value_or ("none"), "C8");
}

TEST (MidiLearnInterface, ThePopupLaysOutItsLineAndButtonsByItsHeight)
{
    LearnFixture fixture;
    fixture.learnThroughMenu (fixture.section->gain, fixture.section->gainMenu);
    auto& popup = fixture.popup;
    ASSERT_TRUE (popup.isVisible());

    const auto h = 0.28f * 706.0f, w = 4.0f * h;
    EXPECT_NEAR (popup.getFloatBounds().getWidth(), w, 1.0e-3f);
    const auto origin = popup.getLocalFloatBounds().getPosition();

    const auto label = popup.waitingLabel.getFloatBounds() - origin;
    EXPECT_NEAR (label.getWidth(), w, 1.0e-3f);
    EXPECT_NEAR (label.getHeight(), 0.17f * h, 1.0e-3f);
    EXPECT_NEAR (label.getCentreY(), 0.22f * h, 1.0e-3f);
    EXPECT_NEAR (popup.waitingLabel.getFont().getHeight(), 0.17f * h, 1.0e-3f);
    EXPECT_EQ (popup.waitingLabel.getText(), "W A I T I N G   F O R   M I D I   I N P U T");

    for (auto [button, centreY] : { std::pair { &popup.clearButton, 0.5f }, std::pair { &popup.cancelButton, 0.75f } })
    {
        const auto bounds = button->getFloatBounds() - origin;
        EXPECT_NEAR (bounds.getWidth(), 0.6f * h, 1.0e-3f);
        EXPECT_NEAR (bounds.getHeight(), 0.15f * h, 1.0e-3f);
        EXPECT_NEAR (bounds.getCentreX(), 0.5f * w, 1.0e-3f);
        EXPECT_NEAR (bounds.getCentreY(), centreY * h, 1.0e-3f);
    }
    EXPECT_FALSE (popup.getQuitButton().isVisible());

    saveScreenshot (fixture.editor.createComponentSnapshot (fixture.editor.getLocalBounds()), "midi-learn-popup.png");
}
