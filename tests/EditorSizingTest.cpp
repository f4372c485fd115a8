/*
 * Checks how the product editor picks its size: the static fitSize rule on its own, host resizes
 * and what they store in the host state, a stored width read back when the editor opens, the
 * Ableton Live exception, the resizer's constrainer for each deliverable, a one-time nudge once
 * the window is on screen, and clamping to the display. Most tests open a real Editor through
 * EditorFixture, so the sizes checked are the ones the editor applies, not only what fitSize
 * returns.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "HostType.h"
#include "support/TolerateXErrors.h"

using namespace EditorTestSupport;

namespace
{
    // The limits given to fitSize are the editor's own constants, so the rule tested alone and the
    // live editor clamp the same way; the cases below show them as 1000 by 565 and 4000 by 2260.
    const VontraLegacyUpdatedEditor::SizeLimits productLimits { Editor::minimumWidth, Editor::minimumHeight,
                                                                Editor::maximumWidth, Editor::maximumHeight };

    /** A host state like the plug-in's own, with "lastUIWidth" replaced. */
    juce::MemoryBlock stateWithStoredWidth (Processor& processor, int width)
    {
        // Round-trips the processor's real state so every other attribute stays as the plug-in
        // wrote it; it expects that state to parse as XML.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        xml->setAttribute ("lastUIWidth", width);
        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*xml, changed);
        return changed;
    }
}

TEST (EditorSizing, RequestedSizesKeepTheAspectWithinTheLimitsAndTheDisplay)
{
    const juce::Rectangle<int> largeDisplay (0, 0, 2560, 1400), smallDisplay (0, 0, 1920, 1040);

    struct Case
    {
        float width, height;
        const juce::Rectangle<int>* display;
        int expectedWidth, expectedHeight;
    };

    // The expected sizes keep the height at about 0.565 of the width and take the larger of the
    // two fits: 1300 by 600 keeps the width and gives 1300 × 0.565 ≈ 734, while 1000 by 800 keeps
    // the height and gives 800 / 0.565 ≈ 1415. On the large display, 2432 is 95% of its 2560
    // width, and 2432 × 0.565 ≈ 1374.
    const Case cases[] = {
        { 1250.0f, 706.0f, nullptr, 1250, 706 },
        { 1300.0f, 600.0f, nullptr, 1300, 734 },
        { 1000.0f, 800.0f, nullptr, 1415, 800 },
        { 3000.0f, 1500.0f, &largeDisplay, 2432, 1374 },
        { 1250.0f, 2000.0f, &smallDisplay, 1564, 884 },
        { 1000.0f, 565.0f, nullptr, 1000, 565 },
        { 4000.0f, 2260.0f, nullptr, 4000, 2260 },
        // Beyond the limits (a host that ignores them, or no display to measure): the limits hold.
        { 90000.0f, 50000.0f, nullptr, 4000, 2260 },
        { 10.0f, 10.0f, nullptr, 1000, 565 },
        { 4100.0f, 100.0f, nullptr, 4000, 2260 },
    };

    for (const auto& c : cases)
    {
        const auto fitted = VontraLegacyUpdatedEditor::fitSize (c.width, c.height, Editor::aspect, productLimits, c.display);
        // One pixel of tolerance allows for rounding either way, as with 800 / 0.565 ≈ 1415.9
        // expected as 1415.
        EXPECT_NEAR (fitted.x, c.expectedWidth, 1) << c.width << " x " << c.height;
        EXPECT_NEAR (fitted.y, c.expectedHeight, 1) << c.width << " x " << c.height;
    }
}

TEST (EditorSizing, HostResizesFollowTheRuleAndReachTheHostState)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    EXPECT_EQ (editor.getWidth(), 1250);
    EXPECT_EQ (editor.getHeight(), 706);

    // Each request goes through the same rule as fitSize, and presetManager records the fitted
    // result, not the request.
    for (const auto& [requested, expected] : { std::pair { juce::Point<int> (1300, 600), juce::Point<int> (1300, 734) },
                                               std::pair { juce::Point<int> (1000, 800), juce::Point<int> (1415, 800) },
                                               std::pair { juce::Point<int> (2000, 1130), juce::Point<int> (2000, 1130) } })
    {
        editor.setSize (requested.x, requested.y);
        EXPECT_EQ (editor.getBounds().getBottomRight(), expected) << requested.toString();
        EXPECT_EQ (fixture.processor->presetManager.uiWidth.load(), expected.x);
        EXPECT_EQ (fixture.processor->presetManager.uiHeight.load(), expected.y);
    }

    // The last resize, 2000 by 1130, must appear as lastUIWidth and lastUIHeight in the state the
    // host saves.
    juce::MemoryBlock state;
    fixture.processor->getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("lastUIWidth"), 2000);
    EXPECT_EQ (xml->getIntAttribute ("lastUIHeight"), 1130);
}

TEST (EditorSizing, StoredWidthOpensTheEditorWithinTheLimits)
{
    // A corrupt or hostile host state must not open a window of 90000 pixels.
    for (const auto& [stored, expected] : { std::pair { 1000, juce::Point<int> (1000, 565) },
                                            std::pair { 1600, juce::Point<int> (1600, 904) },
                                            std::pair { 90000, juce::Point<int> (4000, 2260) },
                                            std::pair { -7, juce::Point<int> (1000, 565) } })
    {
        // Each case gets a fresh fixture, so the editor opens from the restored state alone: 1600
        // gives a height of 1600 × 0.565 = 904, -7 rises to the minimum and 90000 falls to the
        // maximum.
        EditorFixture fixture;
        const auto state = stateWithStoredWidth (*fixture.processor, stored);
        fixture.processor->setStateInformation (state.getData(), (int) state.getSize());

        const auto& editor = fixture.openEditor();
        EXPECT_EQ (editor.getBounds().getBottomRight(), expected) << stored;
    }
}

// In Ableton Live an editor taller than the host's window takes its width from
// that window's height, so a wide request no longer widens it past what fits.
TEST (EditorSizing, InAbletonLiveAWindowShorterThanTheEditorDecidesItsWidth)
{
    struct Case { juce::PluginHostType::HostType host; int parentHeight; juce::Point<int> expected; };
    // Every case requests 2000 by 900. With Live and an 800-high parent, the width comes from the
    // requested height, 900 / 0.565 ≈ 1592. A 1200-high parent, or another host, gives the usual
    // 2000 × 0.565 = 1130.
    const Case cases[] = {
        { juce::PluginHostType::AbletonLive11, 800, { 1592, 900 } },
        { juce::PluginHostType::AbletonLive11, 1200, { 2000, 1130 } }, // the window is tall enough
        { juce::PluginHostType::UnknownHost, 800, { 2000, 1130 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.host);
        // The override and the fixture last only for this iteration, so each case sees its own
        // host type.
        HostType::ScopedOverride host (c.host);
        EditorFixture fixture;
        auto& editor = fixture.openEditor();
        juce::Component hostWindow;
        hostWindow.setSize (2400, c.parentHeight);
        // The editor must sit inside a parent before the resize, because the Live case depends on
        // that parent's height; it is removed again before hostWindow is destroyed.
        hostWindow.addChildComponent (editor);

        editor.setSize (2000, 900);
        EXPECT_EQ (editor.getBounds().getBottomRight(), c.expected) << c.parentHeight;
        hostWindow.removeChildComponent (&editor);
    }
}

TEST (EditorSizing, OnlyThePlugInFixesTheAspectOfItsResizer)
{
    // The plug-in build fixes the ratio as width over height, 1 / 0.565 ≈ 1.770, while the
    // standalone build reports 0, meaning no fixed ratio; both keep the same minimum and maximum.
    for (const auto& [wrapper, expectedRatio] : { std::pair { juce::AudioProcessor::wrapperType_VST3, 1.0 / 0.565 },
                                                  std::pair { juce::AudioProcessor::wrapperType_Standalone, 0.0 } })
    {
        EditorFixture fixture (wrapper);
        auto& editor = fixture.openEditor();
        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_NEAR (constrainer->getFixedAspectRatio(), expectedRatio, 1.0e-4);
        EXPECT_EQ (constrainer->getMinimumWidth(), 1000);
        EXPECT_EQ (constrainer->getMinimumHeight(), 565);
        EXPECT_EQ (constrainer->getMaximumWidth(), 4000);
        EXPECT_EQ (constrainer->getMaximumHeight(), 2260);
        EXPECT_TRUE (editor.isResizable());
    }
}

// Once its window is on the screen: before a VST3 host attaches the view, the
// plug-in's timers may run on a thread of JUCE's own, from which a resize
// would reach the host's window.
TEST (EditorSizing, ThePlugInNudgesItsSizeOnceOnItsFirstTickOnTheScreen)
{
    tolerateXErrors();
    struct SizeRecorder : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                sizes.add (c.getBounds().getBottomRight());
        }
        juce::Array<juce::Point<int>> sizes;
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        EditorFixture fixture (wrapper);
        auto& editor = fixture.openEditor();
        SizeRecorder recorder;
        editor.addComponentListener (&recorder);

        editor.timerCallback();
        EXPECT_TRUE (recorder.sizes.isEmpty()) << "before the window is on the screen";

        // With two ticks on screen, the VST3 editor goes one pixel wider, then smaller, then back
        // to 1250 by 706, all during the first tick. The second tick adds no size, so those three
        // are the whole record.
        editor.addToDesktop (0);
        editor.timerCallback();
        editor.timerCallback();

        if (wrapper == juce::AudioProcessor::wrapperType_VST3)
        {
            const juce::Array<juce::Point<int>> expected { juce::Point<int> (1251, 706), juce::Point<int> (1249, 705), juce::Point<int> (1250, 706) };
            EXPECT_EQ (recorder.sizes, expected);
        }
        else
        {
            EXPECT_TRUE (recorder.sizes.isEmpty());
        }
        EXPECT_EQ (editor.getBounds().getBottomRight(), juce::Point<int> (1250, 706));
        editor.removeComponentListener (&recorder);
    }
}

TEST (EditorSizing, AnEditorOnTheScreenStaysWithinItsDisplay)
{
    tolerateXErrors();
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    editor.addToDesktop (0);
    editor.setVisible (true);
    runMessages (50);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds());
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>();

    // The expected size comes from fitSize with the display's user area when a display is found,
    // so the check holds on any screen; with no display, only the limits apply.
    editor.setSize (3000, 1500);
    const auto expected = VontraLegacyUpdatedEditor::fitSize (3000.0f, 1500.0f, Editor::aspect, productLimits,
                                                              display != nullptr ? &area : nullptr);
    EXPECT_EQ (editor.getBounds().getBottomRight(), expected);
    if (display != nullptr)
    {
        // The width stays within 95% of the display width, or within the 1000 minimum if that is
        // larger, plus one pixel for rounding.
        EXPECT_LE ((float) editor.getWidth(), juce::jmax (1000.0f, 0.95f * (float) area.getWidth()) + 1.0f);
    }

    editor.removeFromDesktop();
}
