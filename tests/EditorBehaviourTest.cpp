/*
 * Drives the whole editor through EditorFixture and checks its behaviour from the outside. The
 * checks cover the key table for the VST3 and standalone wrappers, the veil that opens under each
 * popup and closes it on a click, and the tuner feed that follows its window. They also cover MIDI
 * learn and the MIDI map menus, the mono/stereo button against the bus layout, meter levels and
 * repaint areas, opaque painting, the manual button and the metronome state. Many updates land
 * only on the editor's timer tick, so tests call timerCallback directly and pump the message loop
 * with runMessages after clicks. ExternalLauncher and MidiMapManager are shared singletons, so
 * tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ExternalLauncher.h"
#include "MidiMapManager.h"
#include "PluginParameters.h"
#include "WidgetTestSupport.h"
#include "support/RepaintRecorder.h"
#include "support/TemporaryHome.h"

using namespace EditorTestSupport;

namespace
{
    juce::KeyPress key (char character, juce::ModifierKeys mods = {})
    {
        // The text character is the key code itself, as an unmodified letter key would deliver it.
        return juce::KeyPress (character, mods, (juce::juce_wchar) character);
    }

    const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
    const juce::ModifierKeys ctrlShift { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier };
    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };

    /** Records the commands the launcher would start, instead of starting them. */
    struct LaunchRecorder
    {
        // Installs a launch function that records each command, with its arguments joined by "|",
        // and reports success, so nothing is actually started.
        LaunchRecorder()
        {
            ExternalLauncher::setLaunchFunction ([this] (const juce::StringArray& command)
            {
                commands.add (command.joinIntoString ("|"));
                return true;
            });
        }
        // An empty function is restored on destruction. Because the recorder is declared before
        // the fixture in its test, it outlives the editor that could launch.
        ~LaunchRecorder() { ExternalLauncher::setLaunchFunction ({}); }

        juce::StringArray commands;
    };

    float parameterValue (Processor& processor, const juce::String& id)
    {
        // This is the raw parameter value in the parameter's own range, not a normalised one.
        return processor.parameters.getRawParameterValue (id)->load();
    }

    void clickVeil (Editor& editor)
    {
        // Sends the veil the same left-button mouse-down a user click would, without needing the
        // editor on screen.
        editor.veil.mouseDown (WidgetTestSupport::mouseEvent (editor.veil, WidgetTestSupport::leftButton));
    }
}

TEST (EditorKeys, TheKeyTableOfBothDeliverables)
{
    struct Case
    {
        juce::KeyPress press;
        bool handledInPlugIn, handledInStandalone;
    };

    // R, M and T are editor keys in the standalone build only. Ctrl+Z and Ctrl+Y, with or without
    // Shift, are handled in both builds. Modified R and M, and other plain keys, fall through in
    // both.
    const Case cases[] = {
        { key ('r'), false, true },
        { key ('m'), false, true },
        { key ('t'), false, true },
        { key ('r', shift), false, false },
        { key ('m', ctrl), false, false },
        { key ('z', ctrl), true, true },
        { key ('y', ctrl), true, true },
        { key ('z', ctrlShift), true, true },
        { key ('y', ctrlShift), true, true },
        { key ('z'), false, false },
        { key ('a'), false, false },
        { juce::KeyPress (juce::KeyPress::spaceKey), false, false },
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        EditorFixture fixture (wrapper);
        // The processor is prepared before the keys run, so the recorder and metronome they start
        // have a sample rate and block size.
        fixture.processor->prepareToPlay (48000.0, 256);
        auto& editor = fixture.openEditor();
        const auto standalone = wrapper == juce::AudioProcessor::wrapperType_Standalone;

        for (const auto& c : cases)
        {
            EXPECT_EQ (editor.keyPressed (c.press), standalone ? c.handledInStandalone : c.handledInPlugIn)
                << c.press.getTextDescription() << (standalone ? " (standalone)" : " (plug-in)");
            // Lets any asynchronous work from the key finish before state is inspected and reset.
            runMessages (5);

            // Undo the effects of the standalone keys, so each case starts from rest.
            if (fixture.processor->recorder.isRecording())
            {
                // Only a take that holds sound opens the naming popup, so a loud block is fed in
                // before stopping and closing it.
                processLoudBlock (*fixture.processor, 0.5f, 256);   // a take with sound is offered, then dropped
                editor.stopRecordingButton.triggerClick();
                runMessages (5);
                editor.recordingPopup.close();
            }
            if (fixture.processor->metronome.isRunning())
                fixture.processor->metronome.stop();
        }
    }
}

TEST (EditorKeys, StandaloneKeysClickTheirControls)
{
    EditorFixture fixture (juce::AudioProcessor::wrapperType_Standalone);
    fixture.processor->prepareToPlay (48000.0, 256);
    auto& editor = fixture.openEditor();

    // R starts a take: the stop button takes the record button's place.
    EXPECT_TRUE (editor.keyPressed (key ('r')));
    runMessages (20);
    EXPECT_TRUE (fixture.processor->recorder.isRecording());
    EXPECT_FALSE (editor.startRecordingButton.isVisible());
    EXPECT_TRUE (editor.stopRecordingButton.isVisible());
    EXPECT_TRUE (editor.recordingIndicator.isVisible());
    // While a take runs, the recording folder cannot be changed.
    EXPECT_FALSE (editor.recordingFolderButton.isEnabled());
    // This sound is what makes the stop at the next R offer the take for naming, rather than
    // dropping it silently.
    processLoudBlock (*fixture.processor, 0.5f, 256);   // a take that holds sound

    // R again stops it and asks for a name over the veil.
    EXPECT_TRUE (editor.keyPressed (key ('r')));
    runMessages (20);
    EXPECT_FALSE (fixture.processor->recorder.isRecording());
    EXPECT_TRUE (editor.recordingPopup.isVisible());
    EXPECT_TRUE (editor.veil.isVisible());
    EXPECT_FALSE (editor.startRecordingButton.isEnabled());
    // The name field arrives already filled with a suggested name.
    EXPECT_TRUE (editor.recordingPopup.getFileNameField().getText().isNotEmpty());

    // A veil click drops the take and gives the record button back.
    clickVeil (editor);
    EXPECT_FALSE (editor.recordingPopup.isVisible());
    EXPECT_FALSE (editor.veil.isVisible());
    // Dropping the take re-enables the record button, which stays disabled while the naming popup
    // is open.
    EXPECT_TRUE (editor.startRecordingButton.isEnabled());

    // M starts and stops the metronome; T taps.
    EXPECT_TRUE (editor.keyPressed (key ('m')));
    runMessages (20);
    EXPECT_TRUE (fixture.processor->metronome.isRunning());
    // The indicator follows the metronome's running state in both directions.
    EXPECT_TRUE (editor.metronomeIndicator.isVisible());
    EXPECT_TRUE (editor.keyPressed (key ('m')));
    runMessages (20);
    EXPECT_FALSE (fixture.processor->metronome.isRunning());
    EXPECT_FALSE (editor.metronomeIndicator.isVisible());
}

TEST (EditorKeys, UndoAndRedoActOnlyThroughEnabledButtons)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& processor = *fixture.processor;
    auto& bar = *editor.presetBar;

    // One undoable step, made in the parameter tree as the editor's controls make theirs.
    processor.undoManager.beginNewTransaction();
    const auto before = parameterValue (processor, ParameterIds::kestrovanGain);
    auto node = processor.parameters.state.getChildWithProperty ("id", ParameterIds::kestrovanGain);
    // Picks 1 or 9, whichever differs from the current value, and passes the undo manager so the
    // change is recorded.
    node.setProperty ("value", before > 5.0f ? 1.0f : 9.0f, &processor.undoManager);
    const auto after = parameterValue (processor, ParameterIds::kestrovanGain);
    // Closing the transaction makes the change a single step that one undo reverts.
    processor.undoManager.beginNewTransaction();
    // Without a real change, the undo and redo checks below would pass trivially.
    ASSERT_NE (before, after);

    // With nothing enabled Ctrl+Z is handled and changes nothing.
    bar.undoButton.setEnabled (false);
    // The key is still reported as handled, but it reaches no action while the undo button is
    // disabled.
    EXPECT_TRUE (editor.keyPressed (key ('z', ctrl)));
    EXPECT_EQ (parameterValue (processor, ParameterIds::kestrovanGain), after);

    bar.undoButton.setEnabled (true);
    EXPECT_TRUE (editor.keyPressed (key ('z', ctrl)));
    EXPECT_EQ (parameterValue (processor, ParameterIds::kestrovanGain), before);

    bar.redoButton.setEnabled (true);
    // Ctrl+Shift+Y acts here as redo through the enabled redo button, restoring the changed value.
    EXPECT_TRUE (editor.keyPressed (key ('y', ctrlShift)));
    EXPECT_EQ (parameterValue (processor, ParameterIds::kestrovanGain), after);
}

TEST (EditorPopups, AboutWindowOpensOverTheVeilAndTheVeilClosesIt)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();

    int closes = 0;
    auto closeAbout = editor.aboutWindow.onClose;
    // Wraps the existing handler so each close is counted, while the original close still runs.
    editor.aboutWindow.onClose = [&] { ++closes; closeAbout(); };

    editor.aboutButton.triggerClick();
    runMessages (20);
    ASSERT_TRUE (editor.aboutWindow.isVisible());
    EXPECT_TRUE (editor.veil.isVisible());
    // Centred, one step taller for each of the two extra lines of the plug-in.
    EXPECT_TRUE (rectanglesNear (editor.aboutWindow.getFloatBounds(),
                      juce::Rectangle<float> (0.72f * 706.0f, 0.6f * 706.0f).withCentre ({ 625.0f, 353.0f }), 0.01f));

    clickVeil (editor);
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (editor.aboutWindow.isVisible());
    EXPECT_FALSE (editor.veil.isVisible());

    // Nothing open: a veil click closes nothing and calls no onClose.
    clickVeil (editor);
    // A click on the veil with nothing open must not call the close handler again.
    EXPECT_EQ (closes, 1);

    // The window's own quit button closes it the same way.
    editor.aboutButton.triggerClick();
    runMessages (20);
    editor.aboutWindow.getQuitButton().triggerClick();
    runMessages (20);
    // The quit button goes through the same onClose, so the count reaches two and the veil goes
    // too.
    EXPECT_EQ (closes, 2);
    EXPECT_FALSE (editor.veil.isVisible());
}

TEST (EditorPopups, TunerWindowSwitchesTheTunerFeedWithIt)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& tuner = fixture.processor->tuner;

    editor.tunerButton.triggerClick();
    runMessages (20);
    EXPECT_TRUE (editor.tunerWindow.isVisible());
    EXPECT_TRUE (editor.veil.isVisible());
    EXPECT_TRUE (tuner.open.load());
    EXPECT_TRUE (rectanglesNear (editor.tunerWindow.getFloatBounds(),
                      juce::Rectangle<float> (1.6f * 0.48f * 706.0f, 0.48f * 706.0f).withCentre ({ 625.0f, 353.0f }), 0.01f));

    // Hidden ticks leave a ready block alone; shown ones consume it.
    clickVeil (editor);
    EXPECT_FALSE (tuner.open.load());
    EXPECT_FALSE (editor.veil.isVisible());
    tuner.silence = false;
    tuner.bufferReady = true;
    editor.timerCallback();
    // With the feed switched off, a tick leaves the waiting block unread.
    EXPECT_TRUE (tuner.bufferReady.load());

    editor.tunerButton.triggerClick();
    runMessages (20);
    for (int i = 0; i < tuner.analysisBuffer.getNumSamples(); ++i)
        tuner.analysisBuffer.setSample (0, i, std::sin (juce::MathConstants<float>::twoPi * 110.0f * (float) i / 24000.0f));
    tuner.pitchDetector.setSampleRate (48000.0f);
    tuner.silence = false;
    tuner.bufferReady = true;
    editor.timerCallback();
    // With the window open, the tick consumes the block and clears the flag, which lets the next
    // block in.
    EXPECT_FALSE (tuner.bufferReady.load());
    EXPECT_EQ (editor.tunerWindow.getNoteName(), "A");

    // Closing the editor switches the feed off.
    fixture.closeEditor();
    // Destroying the editor switches the feed off, even though no veil click closed the window.
    EXPECT_FALSE (tuner.open.load());
}

TEST (EditorPopups, VeilClickClosesAnOpenPresetDialog)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& bar = *editor.presetBar;
    const auto childrenBefore = editor.getNumChildComponents();

    bar.openSavePopup();
    EXPECT_TRUE (bar.saveOpen);
    EXPECT_TRUE (editor.veil.isVisible());
    // The dialog is added as one extra child of the editor.
    EXPECT_EQ (editor.getNumChildComponents(), childrenBefore + 1);

    clickVeil (editor);
    EXPECT_FALSE (bar.saveOpen);
    EXPECT_FALSE (editor.veil.isVisible());
    // Closing removes the dialog from the editor rather than only hiding it.
    EXPECT_EQ (editor.getNumChildComponents(), childrenBefore);

    bar.openDeletePopup();
    EXPECT_TRUE (editor.veil.isVisible());
    clickVeil (editor);
    EXPECT_FALSE (bar.deleteOpen);
    EXPECT_FALSE (editor.veil.isVisible());
    EXPECT_EQ (editor.getNumChildComponents(), childrenBefore);
}

TEST (EditorMidi, LearningFromAStripKnobEndsAtTheNextTick)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& midi = fixture.processor->midiMessageProcessor;
    auto map = MidiMapManager::getSharedInstance();

    editor.bottomSection.onMidiLearnRequested (ParameterIds::inputGain, &editor.bottomSection.inputGainMidiMenu);
    EXPECT_TRUE (midi.isLearningContinuous());
    EXPECT_TRUE (editor.midiLearnPopup.isVisible());
    EXPECT_TRUE (editor.veil.isVisible());
    // The popup is 4 × 0.28 × 706 ≈ 790.7 wide and 0.28 × 706 ≈ 197.7 tall, centred in the editor.
    EXPECT_TRUE (rectanglesNear (editor.midiLearnPopup.getFloatBounds(),
                      juce::Rectangle<float> (4.0f * 0.28f * 706.0f, 0.28f * 706.0f).withCentre ({ 625.0f, 353.0f }), 0.01f));

    editor.midiEditorManager.onMidiLearned ("C21");
    EXPECT_FALSE (midi.isLearningContinuous());
    EXPECT_EQ (map->getMidiKeyForTarget (ParameterIds::inputGain), "C21");
    // The key is stored and learning stops at once, but the popup waits for the next timer tick to
    // close.
    EXPECT_TRUE (editor.midiLearnPopup.isVisible());

    editor.timerCallback();
    EXPECT_FALSE (editor.midiLearnPopup.isVisible());
    EXPECT_FALSE (editor.veil.isVisible());
    // The tick also clears the learned flag, so it handles each learn only once.
    EXPECT_FALSE (editor.midiEditorManager.learnedFlag.load());

    // A switch learns toggle-style; the veil cancels it.
    editor.bottomSection.onMidiLearnRequested (ParameterIds::monoInput, &editor.bottomSection.inputGainMidiMenu);
    // The switch parameter puts the MIDI processor into toggle learning instead of continuous
    // learning.
    EXPECT_TRUE (midi.isLearningToggle());
    clickVeil (editor);
    EXPECT_FALSE (midi.isLearningToggle());
    EXPECT_FALSE (editor.midiLearnPopup.isVisible());

    // The map is a shared singleton, so the entry is removed to keep it from reaching later tests.
    map->clearTarget (ParameterIds::inputGain);
}

TEST (EditorMidi, MidiMapButtonPinsEveryMenuAndReleasesThem)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    const std::initializer_list<VontraMidiMenu*> menus { &editor.bottomSection.inputGainMidiMenu,
                                                         &editor.bottomSection.gateMidiMenu,
                                                         &editor.bottomSection.transposeMidiMenu,
                                                         &editor.bottomSection.outputGainMidiMenu,
                                                         &editor.previousPresetMidiMenu, &editor.nextPresetMidiMenu,
                                                         &editor.currentPresetMidiMenu };

    // The first click turns the map on and the second turns it off. Every menu follows the button
    // in both visibility and pinning.
    for (const auto on : { true, false })
    {
        editor.midiMapButton.triggerClick();
        runMessages (20);
        ASSERT_EQ (editor.midiMapButton.getToggleState(), on);
        for (auto* menu : menus)
        {
            EXPECT_EQ (menu->isVisible(), on) << menu->getName();
            EXPECT_EQ (menu->pinned, on) << menu->getName();
        }
    }

    // A right click on a knob opens its menu and a second closes it.
    auto& knob = editor.bottomSection.gateKnob;
    knob.midiCallbacks.onRightButtonUp();
    EXPECT_TRUE (editor.bottomSection.gateMidiMenu.isVisible());
    // A right click on a knob toggles its menu: the first opens it and the second closes it.
    knob.midiCallbacks.onRightButtonUp();
    EXPECT_FALSE (editor.bottomSection.gateMidiMenu.isVisible());

    // The preset arrows' right clicks only show their menus.
    editor.presetBar->onPreviousRightClick();
    editor.presetBar->onPreviousRightClick();
    // Two right clicks leave the arrow's menu visible, unlike a knob's menu, which toggles.
    EXPECT_TRUE (editor.previousPresetMidiMenu.isVisible());
}

TEST (EditorMonoStereo, ButtonShowsTheParameterWheneverItAppears)
{
    EditorFixture fixture;
    auto& processor = *fixture.processor;
    // The mono input parameter starts on.
    ASSERT_GT (parameterValue (processor, ParameterIds::monoInput), 0.5f);

    // Not prepared yet: no second input is known, the button is hidden and off.
    auto& editor = fixture.openEditor();
    EXPECT_FALSE (editor.monoStereoButton.isVisible());
    EXPECT_FALSE (editor.monoStereoButton.getToggleState());

    // Two inputs: the button appears at the next tick and shows MONO, as the audio is summed.
    processor.prepareToPlay (48000.0, 256);
    // A new layout is picked up only at the next tick.
    EXPECT_FALSE (editor.monoStereoButton.isVisible());
    editor.timerCallback();
    EXPECT_TRUE (editor.monoStereoButton.isVisible());
    EXPECT_TRUE (editor.monoStereoButton.getToggleState());
    EXPECT_TRUE (rectanglesNear (editor.monoStereoButton.getFloatBounds(),
                      juce::Rectangle<float> (1250.0f - 3.0f * 0.023f * 706.0f - 3.3f * 0.029f * 706.0f, 0.017f * 706.0f,
                                              1.3f * 0.029f * 706.0f, 0.029f * 706.0f), 0.01f));

    // One input: hidden and off, and the parameter is left as it was.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    processor.prepareToPlay (48000.0, 256);
    editor.timerCallback();
    EXPECT_FALSE (editor.monoStereoButton.isVisible());
    EXPECT_FALSE (editor.monoStereoButton.getToggleState());
    // Hiding the button for a single input does not write to the parameter.
    EXPECT_GT (parameterValue (processor, ParameterIds::monoInput), 0.5f);

    // Back to two inputs: the button shows MONO again, not the STEREO it was forced to.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (stereo));
    processor.prepareToPlay (48000.0, 256);
    editor.timerCallback();
    EXPECT_TRUE (editor.monoStereoButton.isVisible());
    // The toggle is read back from the parameter, which still says mono.
    EXPECT_TRUE (editor.monoStereoButton.getToggleState());

    // A click switches the parameter through the button.
    editor.monoStereoButton.triggerClick();
    runMessages (20);
    // The click goes through the button's attachment and turns the parameter off.
    EXPECT_LT (parameterValue (processor, ParameterIds::monoInput), 0.5f);
}

TEST (EditorMeters, MetersMoveWithTheAudioAndStartFromZeroAfterReopening)
{
    EditorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (48000.0, 256);

    // Audio that played before the editor opened does not show.
    processLoudBlock (processor);
    auto* editor = &fixture.openEditor();
    editor->timerCallback();
    // Peaks gathered before the editor existed are discarded, so the first tick shows zero.
    EXPECT_EQ (editor->topSection.inputMeter.getShownLevel(), 0.0f);
    EXPECT_EQ (editor->topSection.outputMeter.getShownLevel(), 0.0f);

    processLoudBlock (processor);
    editor->timerCallback();
    EXPECT_GT (editor->topSection.inputMeter.getShownLevel(), 0.1f);
    EXPECT_GT (editor->topSection.outputMeter.getShownLevel(), 0.0f);
    // Each tick takes the peaks: without new audio the meters fall.
    const auto shown = editor->topSection.inputMeter.getShownLevel();
    editor->timerCallback();
    // With no new audio, the next tick reads lower peaks, so the shown level decays below its last
    // value.
    EXPECT_LT (editor->topSection.inputMeter.getShownLevel(), shown);

    fixture.closeEditor();
    processLoudBlock (processor);
    editor = &fixture.openEditor();
    editor->timerCallback();
    // A reopened editor starts from zero again, ignoring the audio played while it was closed.
    EXPECT_EQ (editor->topSection.inputMeter.getShownLevel(), 0.0f);
    EXPECT_EQ (editor->topSection.outputMeter.getShownLevel(), 0.0f);
}

TEST (EditorMeters, ATickRepaintsOnlyTheMetersItMoved)
{
    EditorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (48000.0, 256);
    auto& editor = fixture.openEditor();
    editor.setVisible (true);
    auto& repaints = RepaintRecorder::installOn (editor);
    editor.timerCallback(); // the first tick settles the window (the plug-in's size nudge)
    // Throws away the repaints from opening and from the first tick, so only later ticks are
    // measured.
    repaints.takeAreas();

    editor.timerCallback();
    EXPECT_TRUE (repaints.takeAreas().isEmpty()) << "silence moves nothing";

    processLoudBlock (processor);
    editor.timerCallback();
    const auto asked = repaints.takeAreas();
    juce::RectangleList<int> meters;
    for (auto* meter : { &editor.topSection.inputMeter, &editor.topSection.outputMeter })
    {
        const auto area = editor.getLocalArea (meter, meter->getLocalBounds());
        // Each meter's full area, in editor coordinates, must be among the requested areas.
        EXPECT_TRUE (asked.containsRectangle (area)) << area.toString();
        meters.add (area);
    }
    for (const auto& area : asked)
        EXPECT_TRUE (meters.containsRectangle (area)) << "repainted beyond the meters: " << area.toString();

    editor.setCachedComponentImage (nullptr);
}

TEST (EditorPainting, WindowSaysItIsOpaqueAndCoversEveryPixel)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    // Hosts and JUCE skip painting what lies behind an opaque window.
    EXPECT_TRUE (editor.isOpaque());

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
    // Any pixel with alpha below 255 would let the host's background show through the window.
    const auto seeThrough = WidgetTestSupport::countPixels (image, [] (juce::Colour c) { return c.getAlpha() < 255; });
    EXPECT_EQ (seeThrough, 0);
}

TEST (EditorManual, ManualButtonOpensTheManualAddressWithoutAShell)
{
    LaunchRecorder launches;
    EditorFixture fixture;
    auto& editor = fixture.openEditor();

    const auto address = VontraLegacyUpdatedEditor::getManualAddress();
    EXPECT_TRUE (address.startsWith ("https://"));
    EXPECT_TRUE (address.endsWith ("/files/manuals/Vontra_DSP_Kestrovan_Manual.pdf")) << address;
    // The address must pass the launcher's own check for a plain HTTPS address.
    EXPECT_TRUE (ExternalLauncher::isPlainHttpsAddress (address)) << address;

    editor.manualButton.triggerClick();
    runMessages (20);
    // Exactly one launch is expected: the desktop opener, with the address as its own separate
    // argument.
    EXPECT_EQ (launches.commands, juce::StringArray { "xdg-open|" + address });
}

TEST (EditorMetronome, AWindowBuiltWhileTheMetronomePlaysShowsItPlaying)
{
    EditorFixture fixture (juce::AudioProcessor::wrapperType_Standalone);
    fixture.processor->prepareToPlay (48000.0, 256);
    fixture.processor->metronome.start();
    ASSERT_TRUE (fixture.processor->metronome.isRunning());

    auto& editor = fixture.openEditor();
    // The editor reads the metronome's running state when it is built, so its indicator and button
    // start lit.
    EXPECT_TRUE (editor.metronomeIndicator.isVisible());
    EXPECT_TRUE (editor.metronomeIndicator.lit);
    EXPECT_TRUE (editor.metronomeButton.getToggleState());

    // Its next click stops it, and everything shows it stopped.
    editor.metronomeButton.triggerClick();
    runMessages (20);
    EXPECT_FALSE (fixture.processor->metronome.isRunning());
    EXPECT_FALSE (editor.metronomeIndicator.isVisible());
    EXPECT_FALSE (editor.metronomeButton.getToggleState());
}

TEST (EditorMidi, TheCurrentPresetMenuShowsOnlyTheCurrentPresetsKey)
{
    TemporaryHome home;
    // The MIDI map file is written before the fixture opens the editor, so it is loaded with keys
    // for two presets.
    ASSERT_TRUE (home.writeMidiMap ("set_preset_Clean-_-Room=\"C20_127\" set_preset_Crunch=\"C21_127\""));
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    auto& bar = *editor.presetBar;
    auto& menu = editor.currentPresetMidiMenu;
    auto map = MidiMapManager::getSharedInstance();

    // Two preset changes, as the bar reports them.
    for (const auto* name : { "Clean Room", "Crunch" })
    {
        bar.presetMenu.setText (name, juce::dontSendNotification);
        // Sets the preset name and then reports the change, in the same order the bar does.
        bar.onPresetChanged();
    }
    EXPECT_EQ (menu.label.getText(), "C21_127");

    // The earlier preset's key, learned for a switch, leaves the current preset's menu alone.
    auto& stompMenu = editor.mainSection.kestrovanSubsection.powerButton.midiMenu;
    editor.midiEditorManager.startLearning (fixture.processor->parameters, ParameterIds::stompOn, &stompMenu);
    editor.midiEditorManager.onMidiLearned ("C20_127");
    // Learning the same key for the switch takes it away from the earlier preset's target.
    EXPECT_EQ (map->getMidiKeyForTarget ("set_preset_Clean-_-Room"), "---");
    // The current preset is Crunch, so its menu keeps its own key.
    EXPECT_EQ (menu.label.getText(), "C21_127");

    // Clearing the current preset's key still reaches its menu.
    editor.midiEditorManager.beginLearning ("set_preset_Crunch", &menu, true);
    // Clearing the target being learned resets the current preset's menu to "---".
    editor.midiEditorManager.clearLearningTarget();
    EXPECT_EQ (menu.label.getText(), "---");
}
