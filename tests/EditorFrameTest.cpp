/*
 * Tests of the editor frame: the order in which its layout hooks run, the stacking order and
 * visibility of its children, the rectangles its strips and top-bar controls take from fractions
 * of the window, the news strip's height, what the plug-in leaves out, and how the window paints.
 * RecordingEditor overrides each hook to log its name into `calls`, so one test can compare whole
 * sequences against `resizedHooks` and the set-up hooks. The other tests open a full editor
 * through EditorFixture. They check its children, bounds or snapshot against values computed here
 * from the window's 1250 × 706 size.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"

using namespace EditorTestSupport;

namespace
{
    /** A frame that records its hooks in the order they run. */
    struct RecordingEditor : VontraLegacyUpdatedEditor
    {
        // Builds the frame on the processor and that processor's own parameters, then runs the
        // same set-up steps the product editor runs.
        explicit RecordingEditor (Processor& p) : VontraLegacyUpdatedEditor (p, p.parameters)
        {
            // The five values keep one ratio: 565 / 1000 and 2260 / 4000 both equal the 0.565
            // given first.
            setupResizing (0.565f, 1000, 565, 4000, 2260);
            // Drops anything logged by setupResizing, so the log starts with exactly the hooks
            // that initialiseEditor runs.
            calls.clear();
            initialiseEditor();
        }

        // These hooks only record their names; none adds or lays out a component.
        void preAddSections() override { calls.add ("preAddSections"); }
        void addSections() override { calls.add ("addSections"); }
        void postAddSections() override { calls.add ("postAddSections"); }
        void addExtraComponents() override { calls.add ("addExtraComponents"); }
        void layoutSections() override { calls.add ("layoutSections"); }
        void layoutExtraComponents() override { calls.add ("layoutExtraComponents"); }
        void preImageLoading() override { calls.add ("preImageLoading"); }
        void postLegacyComponents() override { calls.add ("postLegacyComponents"); }
        void startSectionImageLoading() override { calls.add ("startSectionImageLoading"); }
        void refreshSections() override { calls.add ("refreshSections"); }
        void closeExtraPopups() override { calls.add ("closeExtraPopups"); }
        // These hooks record their names and then run the base layout, so real bounds are still
        // set while the order is logged.
        void layoutTopBar() override { calls.add ("layoutTopBar"); VontraLegacyUpdatedEditor::layoutTopBar(); }
        void layoutMidiMenus() override { calls.add ("layoutMidiMenus"); VontraLegacyUpdatedEditor::layoutMidiMenus(); }
        void layoutPopups() override { calls.add ("layoutPopups"); VontraLegacyUpdatedEditor::layoutPopups(); }
        void layoutPresetManager() override { calls.add ("layoutPresetManager"); VontraLegacyUpdatedEditor::layoutPresetManager(); }
        void layoutNewsPopup() override { calls.add ("layoutNewsPopup"); VontraLegacyUpdatedEditor::layoutNewsPopup(); }

        // Hook names in the order they ran; tests compare the whole array, so a missing, extra or
        // reordered hook fails.
        juce::StringArray calls;
    };

    // The layout hooks that one resize runs, in order; initialisation must end with these, and a
    // bare setSize must produce only these.
    const juce::StringArray resizedHooks { "layoutMidiMenus", "layoutSections", "layoutExtraComponents", "layoutTopBar",
                                           "layoutPresetManager", "layoutPopups", "layoutNewsPopup" };
}

TEST (EditorFrame, HooksRunInTheirFixedOrder)
{
    WrapperTypeScope wrapper (juce::AudioProcessor::wrapperType_VST3);
    Processor processor;

    // Construction alone runs the set-up hooks and then one layout pass.
    RecordingEditor editor (processor);
    juce::StringArray expected { "preAddSections", "addSections", "postAddSections", "addExtraComponents",
                                 "postLegacyComponents", "preImageLoading", "startSectionImageLoading", "refreshSections" };
    expected.addArray (resizedHooks);
    EXPECT_EQ (editor.calls, expected);

    editor.calls.clear();
    // Changing to a new size triggers one resize, so exactly one copy of the layout hooks is
    // expected.
    editor.setSize (1300, 734);
    EXPECT_EQ (editor.calls, resizedHooks);

    // A changed input layout lays the top bar out again at the next tick; nothing else runs.
    editor.calls.clear();
    // Preparing to play changes the input layout that the mono/stereo button reflects.
    processor.prepareToPlay (48000.0, 256);
    // The first update after that change lays out only the top bar.
    editor.updateMonoStereoButton();
    EXPECT_EQ (editor.calls, juce::StringArray { "layoutTopBar" });
    editor.calls.clear();
    // With no further change, a second update runs no hook at all.
    editor.updateMonoStereoButton();
    EXPECT_TRUE (editor.calls.isEmpty());

    editor.calls.clear();
    // Closing every pop-up reaches the subclass only through closeExtraPopups.
    editor.closeAllPopups();
    EXPECT_EQ (editor.calls, juce::StringArray { "closeExtraPopups" });
}

TEST (EditorFrame, ChildrenLieInTheirStackingOrder)
{
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        EditorFixture fixture (wrapper);
        auto& e = fixture.openEditor();
        const auto standalone = wrapper == juce::AudioProcessor::wrapperType_Standalone;

        // Expected order, back to front; the standalone program inserts its settings button,
        // recording, metronome and studio controls at fixed places among the plug-in's children.
        juce::Array<juce::Component*> expected { &e.mainSection, &e.topSection, &e.bottomSection, &e.sectionsBarSection,
                                                 &e.aboutButton, &e.tunerButton };
        if (standalone)
            expected.add (&e.settingsButton);
        expected.addArray (juce::Array<juce::Component*> { &e.manualButton, &e.midiMapButton, &e.monoStereoButton,
                                                           &e.aboutTooltip, &e.tunerTooltip, &e.monoStereoTooltip });
        if (standalone)
        {
            expected.addArray (juce::Array<juce::Component*> {
                &e.settingsTooltip, &e.manualTooltip, &e.midiMapTooltip,
                &e.recordingIndicator, &e.startRecordingButton, &e.stopRecordingButton, &e.recordingFolderButton,
                &e.recordingTooltip, &e.recordingFolderTooltip,
                &e.metronomeIndicator, &e.metronomeButton, &e.metronomeTempoSlider, &e.metronomeTapTempoButton,
                &e.metronomeGainSlider, &e.metronomeTooltip, &e.metronomeTempoTooltip, &e.metronomeTapTempoTooltip,
                &e.metronomeGainTooltip, &e.studioEnvButton, &e.studioEnvTooltip });
        }
        else
        {
            expected.addArray (juce::Array<juce::Component*> { &e.manualTooltip, &e.midiMapTooltip });
        }
        // The preset bar's tooltips come right after the bar.
        expected.addArray (juce::Array<juce::Component*> { e.presetBar.get(), &e.presetBar->saveTooltip,
                                                           &e.presetBar->deleteTooltip, &e.presetBar->undoTooltip,
                                                           &e.presetBar->redoTooltip, &e.previousPresetMidiMenu,
                                                           &e.nextPresetMidiMenu, &e.currentPresetMidiMenu,
                                                           &e.veil, &e.aboutWindow, &e.midiLearnPopup, &e.tunerWindow });
        if (standalone)
            expected.addArray (juce::Array<juce::Component*> { &e.recordingPopup, &e.confirmDeleteRecordingPopup,
                                                               &e.settingsWindow });
        expected.add (&e.newsPopup);

        juce::Array<juce::Component*> children;
        // The resizer corner is left out here and checked on its own below, so the list compares
        // only the editor's own components.
        for (auto* child : e.getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
                children.add (child);

        // ASSERT rather than EXPECT: the loop below indexes both arrays up to expected.size().
        ASSERT_EQ (children.size(), expected.size()) << (standalone ? "standalone" : "plug-in");
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ (children[i], expected[i]) << "child " << i << " is " << children[i]->getName()
                                                 << ", expected " << expected[i]->getName();

        // The resizer corner stays above everything, the news strip above all the rest.
        EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (e.getChildren().getLast()), nullptr);

        // Visible at opening: the frame and the top bar; the pop-ups and tooltips wait.
        for (auto* shown : { (juce::Component*) &e.mainSection, (juce::Component*) &e.topSection,
                             (juce::Component*) &e.bottomSection, (juce::Component*) &e.aboutButton,
                             (juce::Component*) e.presetBar.get() })
            EXPECT_TRUE (shown->isVisible()) << shown->getName();
        // Pop-ups, the veil and tooltips exist as children but stay hidden until something opens
        // them.
        for (auto* hidden : { (juce::Component*) &e.veil, (juce::Component*) &e.aboutWindow,
                              (juce::Component*) &e.tunerWindow, (juce::Component*) &e.midiLearnPopup,
                              (juce::Component*) &e.newsPopup, (juce::Component*) &e.aboutTooltip })
            EXPECT_FALSE (hidden->isVisible()) << hidden->getName();

        // The studio caption shows only in the standalone program, and the VST notice is parented
        // to the about window only in the plug-in.
        EXPECT_EQ (e.bottomSection.studioCaption.isVisible(), standalone);
        EXPECT_EQ (e.aboutWindow.vstNoticeLabel.getParentComponent() == &e.aboutWindow, ! standalone);
    }
}

TEST (EditorFrame, StripsAndTopBarFollowTheirFractions)
{
    EditorFixture fixture;
    auto& e = fixture.openEditor();
    // The default window size; every expected rectangle below is derived from these two numbers.
    ASSERT_EQ (e.getBounds().getBottomRight(), juce::Point<int> (1250, 706));
    const float W = 1250.0f, H = 706.0f;

    using Rect = juce::Rectangle<float>;
    struct Row
    {
        const char* what;
        const FloatPrecision& component;
        Rect expected;
    };

    // The strips' own rectangles, from which the rows below are computed.
    const Rect top (0.0f, 0.04f * H, W, 0.125f * H), bottom (0.0f, 0.84f * H, W, 0.16f * H);
    // Maps fractions of the top strip to window coordinates; inTop (0.23, 0.45, 0.18, 0.1) gives x
    // 287.5, y 28.24 + 0.45 × 88.25 ≈ 67.95, width 225, height ≈ 8.83.
    auto inTop = [&top] (float x, float y, float w, float h)
    {
        return Rect (top.getX() + x * top.getWidth(), top.getY() + y * top.getHeight(), w * top.getWidth(), h * top.getHeight());
    };
    // Knob side is 0.34 × 112.96 ≈ 38.41 px, with the bottom strip 0.16 × 706 high.
    const auto knobSide = 0.34f * bottom.getHeight();
    auto knobAt = [&] (float column)
    {
        // Knobs are centred on their column; knobAt (0.05) starts at x 62.5 − 19.2 ≈ 43.3 and y
        // 593.04 + 0.395 × 112.96 ≈ 637.66.
        return Rect (column * W - 0.5f * knobSide, bottom.getY() + 0.395f * bottom.getHeight(), knobSide, knobSide);
    };
    auto captionAt = [&] (float column, float widthInSides)
    {
        // Captions are centred on the same column, and vertically on 0.847 of the strip's height,
        // with widths measured in knob sides.
        const auto h = 0.28f * knobSide;
        return Rect (column * W - 0.5f * widthInSides * knobSide, bottom.getY() + 0.847f * bottom.getHeight() - 0.5f * h,
                     widthInSides * knobSide, h);
    };
    // m = 31.77 px and menuWidth ≈ 73.07 px; each MIDI menu sits over its knob's top-right corner,
    // shifted left and up by three quarters of its own size.
    const auto m = 0.045f * H, menuWidth = 2.3f * m;
    auto menuOf = [&] (Rect knob)
    {
        return Rect (knob.getRight() - 0.75f * menuWidth, knob.getY() - 0.75f * m, menuWidth, m);
    };
    const auto labelHeight = 0.09f * top.getHeight(), labelWidth = 0.9f * top.getHeight();
    // s = 20.474 px (icon side), g ≈ 16.24 px (gap) and y0 = 12.002 px (top margin); these are the
    // worked numbers checked below.
    const auto s = 0.029f * H, g = 0.023f * H, y0 = 0.017f * H;

    const Row rows[] = {
        { "top strip", e.topSection, top },
        { "bottom strip", e.bottomSection, bottom },
        { "input meter", e.topSection.inputMeter, inTop (0.23f, 0.45f, 0.18f, 0.1f) },
        { "output meter", e.topSection.outputMeter, inTop (0.59f, 0.45f, 0.18f, 0.1f) },
        { "input indicator", e.topSection.inputIndicator, inTop (0.23f + 0.0117f, 0.38f, 0.036f, 0.07f) },
        { "output indicator", e.topSection.outputIndicator, inTop (0.77f - 0.0117f - 0.036f, 0.38f, 0.036f, 0.07f) },
        { "input label", e.topSection.inputLabel, Rect (0.23f * W, top.getY() + 0.595f * top.getHeight(), labelWidth, labelHeight) },
        { "output label", e.topSection.outputLabel, Rect (0.77f * W - labelWidth, top.getY() + 0.595f * top.getHeight(), labelWidth, labelHeight) },
        { "input knob", e.bottomSection.inputKnob, knobAt (0.05f) },
        { "gate knob", e.bottomSection.gateKnob, knobAt (0.1f) },
        { "transpose knob", e.bottomSection.transposeKnob, knobAt (0.15f) },
        { "output knob", e.bottomSection.outputKnob, knobAt (0.95f) },
        { "INPUT", e.bottomSection.inputCaption, captionAt (0.05f, 1.5f) },
        { "GATE", e.bottomSection.gateCaption, captionAt (0.1f, 1.5f) },
        { "TRANSPOSE", e.bottomSection.transposeCaption, captionAt (0.15f, 2.25f) },
        { "OUTPUT", e.bottomSection.outputCaption, captionAt (0.95f, 1.5f) },
        { "input menu", e.bottomSection.inputGainMidiMenu, menuOf (knobAt (0.05f)) },
        { "gate menu", e.bottomSection.gateMidiMenu, menuOf (knobAt (0.1f)) },
        { "transpose menu", e.bottomSection.transposeMidiMenu, menuOf (knobAt (0.15f)) },
        { "output menu", e.bottomSection.outputGainMidiMenu, menuOf (knobAt (0.95f)) },
        { "sections bar", e.sectionsBarSection, Rect (484.375f, 637.165f, 281.25f, 60.01f) },
        { "main section", e.mainSection, Rect (0.0f, 0.0f, W, H) },
        { "about button", e.aboutButton, Rect (g, y0, s, s) },
        { "manual button", e.manualButton, Rect (2.0f * g + s, y0, s, s) },
        { "tuner button", e.tunerButton, Rect (W - g - s, y0, s, s) },
        { "MIDI-map button", e.midiMapButton, Rect (W - 2.0f * g - 2.0f * s, y0, s, s) },
        { "preset bar", *e.presetBar, Rect (0.35f * W, y0, 0.3f * W, s) },
        { "veil", e.veil, Rect (0.0f, 0.0f, W, H) },
        { "about tooltip", e.aboutTooltip, Rect (g + 0.75f * s, y0 - 0.3f * s, 3.6f * 0.85f * s, 0.85f * s) },
        { "tuner tooltip", e.tunerTooltip, Rect (W - g - 0.75f * s - 3.5f * 0.85f * s, y0 - 0.3f * s, 3.5f * 0.85f * s, 0.85f * s) },
    };

    // Each component's bounds, taken in editor coordinates, must match its row to within 0.02 px.
    for (const auto& row : rows)
        EXPECT_TRUE (rectanglesNear (boundsInEditor (e, row.component), row.expected, 0.02f)) << row.what;

    // Worked numbers: icons of 20.474 px, 12.002 px below the top edge.
    EXPECT_NEAR (e.aboutButton.getFloatBounds().getWidth(), 20.474f, 1.0e-3f);
    EXPECT_NEAR (e.aboutButton.getFloatBounds().getY(), 12.002f, 1.0e-3f);
    // Main-section scale is 0.03 × 706 = 21.18.
    EXPECT_NEAR (e.mainSection.getScale(), 0.03f * H, 1.0e-3f);
}

TEST (EditorFrame, NewsStripTakesItsThinnerHeightAtTheNextLayout)
{
    EditorFixture fixture;
    auto& e = fixture.openEditor();
    // At opening the news strip is 35.3 px high (0.05 × 706), sitting on the bottom edge.
    EXPECT_NEAR (e.newsPopup.getFloatBounds().getHeight(), 35.3f, 1.0e-3f);
    EXPECT_NEAR (e.newsPopup.getFloatBounds().getY(), 706.0f - 35.3f, 1.0e-3f);

    // After the next layout it drops to 24.71 px (0.035 × 706), still full width and still on the
    // bottom edge.
    e.resized();
    EXPECT_TRUE (rectanglesNear (e.newsPopup.getFloatBounds(), juce::Rectangle<float> (0.0f, 706.0f - 24.71f, 1250.0f, 24.71f), 1.0e-3f));
}

TEST (EditorFrame, ThePlugInShowsNoStandaloneControls)
{
    EditorFixture fixture;
    auto& e = fixture.openEditor();
    // In the plug-in none of the standalone-only components is added to any parent.
    for (auto* standaloneOnly : std::initializer_list<juce::Component*> {
             &e.settingsButton, &e.startRecordingButton, &e.recordingFolderButton, &e.metronomeButton,
             &e.metronomeTempoSlider, &e.metronomeGainSlider, &e.studioEnvButton, &e.settingsWindow })
        EXPECT_EQ (standaloneOnly->getParentComponent(), nullptr) << standaloneOnly->getName();
    // The studio switch gets no parameter attachment, and the metronome has no engine, keeping its
    // 120 BPM.
    EXPECT_EQ (e.studioEnvAttachment, nullptr);
    EXPECT_FALSE (e.metronomeManager.hasEngine());
    EXPECT_EQ (e.metronomeManager.getBpm(), 120);
}

TEST (EditorFrame, ProductWindowPaintsItsDarkBackgroundAndTheCornerMark)
{
    EditorFixture fixture;
    auto& e = fixture.openEditor();
    // The snapshot includes children, so the resizer corner's own painting is in the image.
    const auto image = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);

    EXPECT_NE (dynamic_cast<NewLookAndFeel*> (&e.getLookAndFeel()), nullptr);

    // An empty part of the window (left of the stomp panel) shows the editor's background colour.
    EXPECT_EQ (image.getPixelAt (30, 400), juce::Colour (0xFF0A0A0A));

    // The corner mark is a grey stroke, not JUCE's diagonal lines.
    auto* corner = e.getChildren().getLast();
    // Grey stroke pixels are those with red above 60; the background's red is only 10, so only the
    // mark's stroke is counted.
    const auto area = corner->getBounds();
    int grey = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getRed() > 60)
                ++grey;
    // More than ten such pixels inside the corner's bounds show the stroke was painted.
    EXPECT_GT (grey, 10);
}
