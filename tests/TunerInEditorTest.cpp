#include <gtest/gtest.h>

#include <cmath>

#include "EditorTestSupport.h"
#include "WidgetTestSupport.h"

using namespace EditorTestSupport;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** The product window with its tuner open, fed with a steady tone. */
    struct TunerFixture
    {
        TunerFixture()
        {
            fixture.processor->prepareToPlay (sampleRate, blockSize);
            editor.tunerButton.triggerClick();
            runMessages (20);
        }

        /** Plays a sine through the processor, block after block, with a tick of
            the editor's timer after each, long enough for the tuner to measure
            blocks of the new tone alone; returns the output peak of the last block. */
        float play (float frequency, float level = 0.3f, int blocks = 24)
        {
            float peak = 0.0f;
            for (int block = 0; block < blocks; ++block)
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = level * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) phase++ / sampleRate);
                    buffer.setSample (0, i, (float) sample);
                    buffer.setSample (1, i, (float) sample);
                }
                juce::MidiBuffer midi;
                fixture.processor->processBlock (buffer, midi);
                peak = buffer.getMagnitude (0, blockSize);
                if (fixture.editor != nullptr)
                    fixture.editor->timerCallback();
            }
            return peak;
        }

        /** A point of the tuner window, as fractions of its size, in the editor's image. */
        juce::Point<int> inWindow (float fx, float fy) const
        {
            const auto bounds = window.getBounds().toFloat();
            return { (int) std::lround (bounds.getX() + fx * bounds.getWidth()), (int) std::lround (bounds.getY() + fy * bounds.getHeight()) };
        }

        juce::Image render() { return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f); }

        /** The mean x of the needle's pixels on its centre line, in window coordinates, or -1. */
        float needleCentreX (const juce::Image& image, juce::Colour colour) const
        {
            const auto row = inWindow (0.0f, 0.332f).y;
            float sum = 0.0f;
            int count = 0;
            for (int x = window.getX(); x < window.getRight(); ++x)
                if (WidgetTestSupport::near (image.getPixelAt (x, row), colour, 8))
                {
                    sum += (float) (x - window.getX()) + 0.5f;
                    ++count;
                }
            return count > 0 ? sum / (float) count : -1.0f;
        }

        /** A point inside a chevron, half its thickness behind its tip, in the editor's image. */
        juce::Point<int> insideChevron (const juce::Path& chevron, bool pointsLeft) const
        {
            const auto bounds = chevron.getBounds();
            const auto radius = 0.195f * window.getFloatHeight();
            const auto x = pointsLeft ? bounds.getX() + 0.15f * radius : bounds.getRight() - 0.15f * radius;
            return window.getPosition() + juce::Point<int> ((int) std::lround (x), (int) std::lround (bounds.getCentreY()));
        }

        EditorFixture fixture;
        Editor& editor = fixture.openEditor();
        TunerWindow& window = editor.tunerWindow;
        juce::int64 phase = 0;
    };

    const juce::Colour green { 0xFF4CAF50 }, red { 0xFFD32F2F }, grey { 0xFF464646 }, body { 17, 17, 17 };
}

TEST (TunerInEditor, ATuneAtPitchIsGreenAndCentredAndAQuarterToneSharpIsRedWithNeedleAndChevron)
{
    TunerFixture tuner;
    auto& window = tuner.window;
    ASSERT_TRUE (window.isVisible());
    ASSERT_TRUE (tuner.fixture.processor->tuner.open.load());
    using WidgetTestSupport::near;

    const auto hexagon = tuner.inWindow (0.5f, 0.77f);
    const auto sharp = tuner.insideChevron (window.getSharpChevronPath(), true);
    const auto flat = tuner.insideChevron (window.getFlatChevronPath(), false);
    ASSERT_TRUE (window.getSharpChevronPath().contains ((sharp - window.getPosition()).toFloat()));
    ASSERT_TRUE (window.getFlatChevronPath().contains ((flat - window.getPosition()).toFloat()));

    // Nothing played yet: grey hexagon, "-", no needle.
    auto image = tuner.render();
    EXPECT_TRUE (near (image.getPixelAt (hexagon.x, hexagon.y), grey));
    EXPECT_EQ (window.getNoteName(), "-");
    EXPECT_LT (tuner.needleCentreX (image, grey), 0.0f);

    struct Case
    {
        float played;
        const char* screenshot;
        juce::Colour colour;
        float deviation;
        bool sharpChevron, flatChevron;
    };
    const Case cases[] = {
        { 440.0f, "tuner-440Hz.png", green, 0.0f, false, false },
        { 452.0f, "tuner-452Hz.png", red, 0.4657f, true, false },
        { 428.0f, nullptr, red, -0.4787f, false, true },
        { 82.41f, nullptr, green, 0.0f, false, false }, // the low E string
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.played);
        tuner.play (c.played);
        EXPECT_EQ (window.getNoteName(), c.played < 100.0f ? "E" : "A");
        EXPECT_NEAR (window.getDeviation(), c.deviation, 0.01f);

        image = tuner.render();
        if (c.screenshot != nullptr)
        {
            EXPECT_TRUE (WidgetTestSupport::saveScreenshot (image, c.screenshot));
        }

        EXPECT_TRUE (near (image.getPixelAt (hexagon.x, hexagon.y), c.colour));
        // The needle moves 0.4 of the window's width per semitone from the centre.
        EXPECT_NEAR (tuner.needleCentreX (image, c.colour), window.getFloatWidth() * (0.5f + 0.4f * c.deviation), 2.5f);
        EXPECT_EQ (near (image.getPixelAt (sharp.x, sharp.y), c.colour), c.sharpChevron);
        EXPECT_EQ (near (image.getPixelAt (flat.x, flat.y), c.colour), c.flatChevron);
        EXPECT_TRUE (c.sharpChevron || c.flatChevron || near (image.getPixelAt (sharp.x, sharp.y), body));
    }

    // Half a second of silence clears the note.
    for (int tick = 0; tick < 16; ++tick)
    {
        tuner.play (440.0f, 0.0f, 1);
    }
    EXPECT_EQ (window.getNoteName(), "-");
    image = tuner.render();
    EXPECT_TRUE (near (image.getPixelAt (hexagon.x, hexagon.y), grey));
}

TEST (TunerInEditor, TheReferencePitchLimitsMoveTheNoteAndTheHighestReachesNoLowE)
{
    TunerFixture tuner;
    auto& parameters = tuner.fixture.processor->parameters;
    auto* pitch = parameters.getParameter (ParameterIds::tunerPitch);

    // At the lowest reference an A 440 reads as a C; at the highest, as an F#.
    pitch->setValueNotifyingHost (0.0f);
    EXPECT_EQ (tuner.window.fineTuneSlider.getValue(), 370.0);
    tuner.play (440.0f);
    EXPECT_EQ (tuner.window.getNoteName(), "C");
    EXPECT_EQ (VontraFineTuneSlider::valueText (tuner.window.fineTuneSlider.getValue()), "370 Hz");

    pitch->setValueNotifyingHost (1.0f);
    tuner.play (440.0f);
    EXPECT_EQ (tuner.window.getNoteName(), "F#");

    // 22.5 Hz is 42 semitones below the doubled reference: the note index would
    // be negative, so the window keeps showing what it showed.
    tuner.play (22.5f);
    EXPECT_NEAR (tuner.window.getDeviation(), -0.366f, 0.05f) << "measured";
    EXPECT_EQ (tuner.window.getNoteName(), "F#");
}

TEST (TunerInEditor, MuteSilencesTheOutputOnlyWhileTheTunerShows)
{
    TunerFixture tuner;
    auto& window = tuner.window;
    auto& feed = tuner.fixture.processor->tuner;
    constexpr int settle = 40; // blocks until the cabinet's and the equaliser's tails have died away

    EXPECT_GT (tuner.play (220.0f, 0.3f, settle), 0.01f);
    EXPECT_FALSE (window.muteButton.getToggleState());

    window.muteButton.triggerClick();
    runMessages (20);
    EXPECT_TRUE (feed.mute.load());
    EXPECT_EQ (tuner.play (220.0f, 0.3f, settle), 0.0f);
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (tuner.render(), "tuner-muted.png"));

    window.muteButton.triggerClick();
    runMessages (20);
    EXPECT_FALSE (feed.mute.load());
    EXPECT_GT (tuner.play (220.0f, 0.3f, settle), 0.01f);

    // Muted, then closed: the sound comes back; the mute is shown again on reopening.
    window.muteButton.triggerClick();
    runMessages (20);
    window.getQuitButton().triggerClick();
    runMessages (20);
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (tuner.editor.veil.isVisible());
    EXPECT_FALSE (feed.open.load());
    EXPECT_GT (tuner.play (220.0f, 0.3f, settle), 0.01f);

    tuner.editor.tunerButton.triggerClick();
    runMessages (20);
    EXPECT_TRUE (window.muteButton.getToggleState());
    EXPECT_EQ (tuner.play (220.0f, 0.3f, settle), 0.0f);

    // Closing the editor stops the feed, and with it the mute.
    tuner.fixture.closeEditor();
    EXPECT_FALSE (feed.open.load());
    EXPECT_GT (tuner.play (220.0f, 0.3f, settle), 0.01f);
}
