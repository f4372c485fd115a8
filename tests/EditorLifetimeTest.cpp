#include <gtest/gtest.h>

#include <malloc.h>

#include "EditorTestSupport.h"

using namespace EditorTestSupport;

namespace
{
    std::size_t heapBytesInUse()
    {
        return mallinfo2().uordblks;
    }

    /** One host cycle: open the editor, let it tick and paint, close it. */
    void openTickAndClose (EditorFixture& fixture, bool paint)
    {
        auto& editor = fixture.openEditor();
        editor.timerCallback();
        if (paint)
            editor.createComponentSnapshot (editor.getLocalBounds(), true, 0.25f);
        fixture.closeEditor();
    }
}

TEST (EditorLifetime, OpeningAndClosingTwoHundredTimesLeavesNothingBehind)
{
    EditorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (48000.0, 256);

    // The first editors fill the process-wide caches (images, fonts, MIDI map).
    for (int i = 0; i < 10; ++i)
        openTickAndClose (fixture, true);
    runMessages (50);

    const auto before = heapBytesInUse();
    for (int i = 0; i < 200; ++i)
    {
        openTickAndClose (fixture, i % 20 == 0);
        processLoudBlock (processor);
    }
    runMessages (700); // delayed checks of the closed editors come due and find them gone
    const auto after = heapBytesInUse();

    EXPECT_LT ((double) after - (double) before, 512.0 * 1024.0) << before << " -> " << after;

    // The processor no longer reaches any of them.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_FALSE (processor.tuner.open.load());
    processor.prepareToPlay (44100.0, 512);
    processor.midiMessageProcessor.onMidiLearn ("C1");
    processLoudBlock (processor);

    // A new editor still works after all that.
    auto& editor = fixture.openEditor();
    processor.prepareToPlay (48000.0, 256);
    processLoudBlock (processor);
    editor.timerCallback();
    EXPECT_GT (editor.topSection.inputMeter.getShownLevel(), 0.0f);
}

TEST (EditorLifetime, TwoInstancesKeepTheirEditorsApart)
{
    EditorFixture first, second;
    first.processor->prepareToPlay (48000.0, 256);
    second.processor->prepareToPlay (44100.0, 128);
    auto& firstEditor = first.openEditor();
    auto& secondEditor = second.openEditor();

    // Each editor shows its own processor's audio.
    processLoudBlock (*first.processor);
    firstEditor.timerCallback();
    secondEditor.timerCallback();
    EXPECT_GT (firstEditor.topSection.inputMeter.getShownLevel(), 0.0f);
    EXPECT_EQ (secondEditor.topSection.inputMeter.getShownLevel(), 0.0f);

    // Pop-ups and sizes are per editor.
    firstEditor.aboutButton.triggerClick();
    secondEditor.setSize (1300, 600);
    runMessages (50);
    EXPECT_TRUE (firstEditor.aboutWindow.isVisible());
    EXPECT_FALSE (secondEditor.aboutWindow.isVisible());
    EXPECT_EQ (firstEditor.getWidth(), 1250);
    EXPECT_EQ (secondEditor.getBounds().getBottomRight(), juce::Point<int> (1300, 734));
    EXPECT_EQ (first.processor->presetManager.uiWidth.load(), 1250);
    EXPECT_EQ (second.processor->presetManager.uiWidth.load(), 1300);

    // A learn armed in one editor does not arm the other instance.
    firstEditor.bottomSection.onMidiLearnRequested (ParameterIds::outputGain, &firstEditor.bottomSection.outputGainMidiMenu);
    EXPECT_TRUE (first.processor->midiMessageProcessor.isLearningContinuous());
    EXPECT_FALSE (second.processor->midiMessageProcessor.isLearningContinuous());
    firstEditor.closeAllPopups();

    // Closing the first leaves the second running, and the other way round.
    first.closeEditor();
    first.processor->prepareToPlay (48000.0, 256);
    processLoudBlock (*second.processor, 0.5f, 128);
    secondEditor.timerCallback();
    EXPECT_GT (secondEditor.topSection.inputMeter.getShownLevel(), 0.0f);
    runMessages (600);
    second.closeEditor();
    second.processor->prepareToPlay (48000.0, 256);
}
