/*
 * Builds the amp window on the maker's editor base by overriding its section hooks for adding,
 * laying out, image loading and refreshing. Layout is given as shares of the window's width and
 * height, so the panels keep their places at every allowed size. Each timer tick polls what the
 * audio side leaves in the processor (atomic flags, peaks, the tuner's buffer) and moves it onto
 * the screen from the message thread.
 */
#include "Editor.h"

#include "Processor.h"
#include "X11EventQueueWake.h"

Editor::Editor (Processor& p)
    : VontraLegacyUpdatedEditor (p, p.parameters),
      ampProcessor (p),
      mainSection (p.parameters),
      sectionsBarSection ("Sections Bar Section", p.parameters)
{
    // The holder lets clicks through to the amp panels; its buttons take theirs.
    sectionsBarSection.setInterceptsMouseClicks (false, true);
    // paint fills the whole window with an opaque colour: nothing behind it needs painting.
    setOpaque (true);
    setLookAndFeel (&lookAndFeel);
    setupResizing (aspect, minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    initialiseEditor();
    ampProcessor.resetPeaks();
    // Integer division gives 33 ms, so the ticks come slightly faster than 30 per second.
    startTimer (1000 / timerHz);
}

Editor::~Editor()
{
    stopTimer();
    // The look-and-feel is a member that is destroyed with the editor, so the component must stop
    // referring to it first.
    setLookAndFeel (nullptr);
}

void Editor::paint (juce::Graphics& g)
{
    g.fillAll (colours->get (110));
}

void Editor::addSections()
{
    sections.clear();
    sections.add (&mainSection);
    // Added hidden; refreshSections makes it visible.
    addChildComponent (mainSection);
    addAndMakeVisible (topSection);
    addAndMakeVisible (bottomSection);
    addAndMakeVisible (sectionsBarSection);
}

void Editor::layoutSections()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // The section scale follows the height: at the 565 px minimum it is about 17.
    mainSection.setScale (0.03f * H);
    mainSection.setFloatBounds (0.0f, 0.0f, W, H);
    topSection.setFloatBounds (0.0f, 0.04f * H, W, 0.125f * H);
    bottomSection.setFloatBounds (0.0f, 0.84f * H, W, 0.16f * H);

    const auto barWidth = 0.225f * W, barHeight = 0.085f * H;
    // The bar is centred across the window, with its centre at 94.5% of the height. At 1000 x 565
    // the bar is 225 x 48 px and its top is near y 510.
    sectionsBarSection.setFloatBounds (0.5f * W - 0.5f * barWidth, 0.945f * H - 0.5f * barHeight, barWidth, barHeight);
}

void Editor::startSectionImageLoading()
{
    // The flag makes later calls do nothing, so the artwork is decoded once. loadImages(true)
    // blocks the message thread until every panel's tasks end.
    if (mainSection.imagesRequested)
        return;

    mainSection.imagesRequested = true;
    mainSection.loadImages (true);
}

void Editor::refreshSections()
{
    mainSection.setVisible (true);
    mainSection.updateIndicators();
    mainSection.refreshContents();
    mainSection.repaint();
}

void Editor::timerCallback()
{
    updateMonoStereoButton();
    updateTuner();
    nudgeSizeOnce();
    updateMeters();
    finishMidiLearn();
    X11EventQueueWake::wakeIfEventsWait (*this);
}

void Editor::updateTuner()
{
    if (! tunerWindow.isVisible())
        return;

    auto& tuner = ampProcessor.tuner;
    // While silence is flagged, the window counts a miss instead of showing a pitch, and any ready
    // buffer is left unread.
    if (tuner.silence.load())
    {
        tunerWindow.countMiss();
        return;
    }

    if (tuner.bufferReady.load())
    {
        tunerWindow.showPitch (tuner.pitchDetector.getPitch (tuner.analysisBuffer.getReadPointer (0)));
        tuner.bufferReady.exchange (false);
    }
}

void Editor::updateMeters()
{
    // Each read also resets the stored peak, so a meter shows the highest level since the previous
    // tick.
    const auto output = ampProcessor.getOutputPeakAndReset();
    const auto input = ampProcessor.getInputPeakAndReset();
    topSection.inputMeter.setLevel (input);
    topSection.outputMeter.setLevel (output);
}

void Editor::finishMidiLearn()
{
    // The audio thread only leaves a learned key behind; it is collected here,
    // recorded, and the pop-up closes in the same tick.
    ampProcessor.midiMessageProcessor.deliverLearnedKey();

    if (! midiEditorManager.learnedFlag.load())
        return;

    midiLearnPopup.close();
    // Cleared after the pop-up closes, so the next tick does not close it again.
    midiEditorManager.learnedFlag.exchange (false);
}
