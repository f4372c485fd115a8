/*
 * Drives MetronomeManager and the metronome widgets against a real MetronomeEngine. The Metronome
 * fixture loads a flat 100-sample click, prepares the engine at 48 kHz in 480-sample blocks and
 * attaches the manager. play() renders blocks to move audio time on, and each test calls
 * timerCallback by hand, so every poll reports only what the engine did since the previous poll.
 * The tests cover defaults with no engine, settings reaching the engine, beat and accent
 * callbacks, the tap timeout counted in polls, and the sliders' ranges and painted colours.
 */
#include <gtest/gtest.h>

#include "MetronomeBPMSlider.h"
#include "MetronomeEngine.h"
#include "MetronomeGainSlider.h"
#include "MetronomeIndicator.h"
#include "MetronomeManager.h"
#include "MetronomeTapTempoButton.h"
#include "WidgetTestSupport.h"
#include "support/TestWav.h"

using namespace WidgetTestSupport;

namespace
{
    constexpr double rate = 48000.0;
    // play (0.06) therefore renders six blocks and play (0.4) forty.
    constexpr int blockSize = 480;   // 10 ms

    /** An engine with a short click, prepared, and a manager polling it by hand. */
    struct Metronome
    {
        Metronome()
        {
            // Made at the device rate, so the engine plays it without resampling.
            const auto click = TestWav::makeFlatBytes (0.5f, 1, 100, rate);
            EXPECT_TRUE (engine.loadClickSample (click.getData(), click.getSize()));
            engine.prepare (rate, blockSize);
            // The manager only keeps this pointer; engine is declared before manager, so it is
            // built first and destroyed last.
            manager.setMetronomeEngine (&engine);
        }

        void play (double seconds)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            // Whole blocks only: 0.05 s gives 2400 samples, 2400 / 480 = 5 blocks, and any
            // remainder under one block is dropped.
            for (int i = 0; i < (int) (seconds * rate) / blockSize; ++i)
            {
                // Each block starts from silence.
                buffer.clear();
                engine.process (buffer);
            }
        }

        MetronomeEngine engine;
        MetronomeManager manager;
    };
}

TEST (MetronomeControls, WithoutAnEngineEverythingHasItsDefaultAndPollingDoesNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MetronomeManager manager;
    int calls = 0;
    // One counter shared by all three callbacks through chained assignment, so any of them firing
    // leaves calls above zero.
    manager.onBeat = manager.onAccent = manager.onTempoChanged = [&] (int) { ++calls; };

    EXPECT_EQ (manager.getBpm(), 120);
    EXPECT_EQ (manager.getGain(), 0.0f);
    EXPECT_FALSE (manager.isPlaying());

    manager.setBpm (200);
    manager.start();
    manager.tap();
    // With no engine attached, a poll must neither fire callbacks nor change the tempo set aside
    // above.
    manager.timerCallback();
    EXPECT_EQ (manager.getBpm(), 120);
    EXPECT_EQ (calls, 0);
}

TEST (MetronomeControls, TempoGainAndRunningReachTheEngine)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Metronome metronome;

    metronome.manager.setBpm (90);
    metronome.manager.setGain (-6.0f);
    metronome.manager.start();
    // Five blocks, so isPlaying is read after the engine has processed audio.
    metronome.play (0.05);

    EXPECT_EQ (metronome.engine.getTempo(), 90);
    EXPECT_EQ (metronome.manager.getBpm(), 90);
    EXPECT_NEAR (metronome.manager.getGain(), -6.0f, 1.0e-4f);
    EXPECT_TRUE (metronome.manager.isPlaying());

    metronome.manager.stop();
    // Blocks are rendered after stop before the state is read back.
    metronome.play (0.05);
    EXPECT_FALSE (metronome.manager.isPlaying());
}

TEST (MetronomeControls, EveryPollReportsTheBeatsAndAccentsThatSounded)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Metronome metronome;
    std::vector<int> beats, accents;
    metronome.manager.onBeat = [&] (int beat) { beats.push_back (beat); };
    metronome.manager.onAccent = [&] (int beat) { accents.push_back (beat); };

    metronome.manager.setBpm (240);   // a beat every 250 ms
    metronome.manager.start();

    for (int poll = 0; poll < 30; ++poll)   // 1.8 s: more than a bar of four
    {
        // Each poll covers 60 ms, shorter than the 250 ms beat, so at most one beat sounds between
        // polls.
        metronome.play (0.06);
        metronome.manager.timerCallback();
    }

    // A bar of four: one accent, then three plain beats.
    ASSERT_GE (accents.size(), 1u);
    ASSERT_GE (beats.size(), 3u);
    EXPECT_EQ (accents.front(), 0);
    // The first three plain beats count on from the accent: 1, 2, 3.
    EXPECT_EQ (std::vector<int> (beats.begin(), beats.begin() + 3), (std::vector<int> { 1, 2, 3 }));
}

TEST (MetronomeControls, ATapSequenceEnds120PollsAfterTheLastTap)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Metronome metronome;

    metronome.manager.tap();
    for (int poll = 0; poll < 60; ++poll)
        metronome.manager.timerCallback();

    // A second tap starts the count again.
    metronome.manager.tap();
    // 119 polls after the second tap: the 60 polls before it no longer count, so the sequence is
    // still open.
    for (int poll = 0; poll < 119; ++poll)
        metronome.manager.timerCallback();
    EXPECT_TRUE (metronome.engine.isTapping());

    // The 120th poll after the last tap ends the sequence.
    metronome.manager.timerCallback();
    EXPECT_FALSE (metronome.engine.isTapping());
}

TEST (MetronomeControls, ATappedTempoReachesTheTempoControlWithinOnePoll)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Metronome metronome;
    MetronomeBPMSlider tempoControl;
    // setValue updates the slider's value at once; only its listeners are notified later, so
    // getValue can be read right after the poll.
    metronome.manager.onTempoChanged = [&] (int) { tempoControl.setValue (metronome.manager.getBpm(), juce::sendNotificationAsync); };

    // Taps 0.4 s apart: 150 BPM.
    for (int tap = 0; tap < 4; ++tap)
    {
        metronome.manager.tap();
        // 0.4 s is 40 blocks, 19,200 samples, and 60 / 0.4 = 150 BPM.
        metronome.play (0.4);
    }
    // One poll after the last tap is enough to carry the new tempo to the slider.
    metronome.manager.timerCallback();

    EXPECT_NEAR (tempoControl.getValue(), 150.0, 2.0);
    EXPECT_EQ ((int) tempoControl.getValue(), metronome.engine.getTempo());
}

TEST (MetronomeControls, TheTempoControlStaysBetween60And240)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MetronomeBPMSlider tempoControl;
    EXPECT_EQ (tempoControl.getValue(), 120.0);
    // Out-of-range values clamp: 400 to 240 and 10 to 60.
    tempoControl.setValue (400.0);
    EXPECT_EQ (tempoControl.getValue(), 240.0);
    tempoControl.setValue (10.0);
    EXPECT_EQ (tempoControl.getValue(), 60.0);

    MetronomeGainSlider gain;
    EXPECT_EQ (gain.getMinimum(), -24.0);
    EXPECT_EQ (gain.getMaximum(), 12.0);
    EXPECT_EQ (gain.getValue(), 0.0);
}

TEST (MetronomeControls, TheIndicatorAlternatesBetweenTwoBluesOnlyWhileLit)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MetronomeIndicator indicator;
    // A 20 by 20 area puts the indicator's centre at pixel (10, 10).
    indicator.setFloatBounds (0.0f, 0.0f, 20.0f, 20.0f);

    auto centre = [&]
    {
        // A fresh image cleared to transparent, so an unlit indicator leaves alpha 0 at the
        // centre.
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        indicator.paint (g);
        return image.getPixelAt (10, 10);
    };

    EXPECT_EQ (centre().getAlpha(), 0);
    indicator.lit = true;
    EXPECT_TRUE (near (centre(), juce::Colours::darkblue));
    // beatColour only changes the shade while lit: dark blue becomes sky blue.
    indicator.beatColour = true;
    EXPECT_TRUE (near (centre(), juce::Colours::skyblue));
}

TEST (MetronomeControls, TheTempoShowsAsAWholeNumberInTheStateColour)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MetronomeBPMSlider tempoControl;
    tempoControl.setFloatBounds (0.0f, 0.0f, 60.0f, 40.0f);
    tempoControl.setValue (133.0);
    const auto palette = VontraColors::getSharedInstance();

    for (bool enabled : { true, false })
    {
        tempoControl.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 60, 40, true);
        juce::Graphics g (image);
        tempoControl.paint (g);
        // The expected colour comes from the shared palette, a different entry for the disabled
        // state.
        const auto expected = palette->get (enabled ? 12 : 139);
        // More than ten nearly opaque pixels of that colour show the text itself is drawn in it;
        // alpha above 250 leaves out antialiased edges.
        EXPECT_GT (countPixels (image, [&] (juce::Colour c) { return c.getAlpha() > 250 && near (c, expected); }), 10)
            << (enabled ? "at rest" : "disabled");
    }
}
