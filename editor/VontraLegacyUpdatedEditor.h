#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ClosedWindowMemoryRelease.h"
#include "ConfirmDeleteRecordingPopupWindow.h"
#include "MetronomeBPMSlider.h"
#include "MetronomeGainSlider.h"
#include "MetronomeIndicator.h"
#include "MetronomeManager.h"
#include "MetronomeTapTempoButton.h"
#include "MidiEditorManager.h"
#include "ParameterButtonAttachment.h"
#include "PresetManagerComponent.h"
#include "RecordingFileManager.h"
#include "RecordingFolderButton.h"
#include "RecordingIndicator.h"
#include "RecordingPopupWindow.h"
#include "StudioEnvButton2.h"
#include "TunerManager.h"
#include "TunerWindow.h"
#include "VontraAboutWindow.h"
#include "VontraBackgroundVeil.h"
#include "VontraColors.h"
#include "VontraDorvoBottomSection.h"
#include "VontraDorvoTooltipButton.h"
#include "VontraDorvoTopIconButton.h"
#include "VontraDorvoTopMonoStereoIconButton.h"
#include "VontraDorvoTopSection.h"
#include "VontraDorvoTopToggleIconButton.h"
#include "VontraEditorSection.h"
#include "VontraFonts.h"
#include "VontraMidiLearnPopup.h"
#include "VontraMidiMenu.h"
#include "VontraStandaloneSettingsWindow.h"
#include "VontraTooltipPopup.h"
#include "WebsiteNewsManager.h"
#include "WebsiteNewsPopup.h"

class VontraLegacyUpdatedProcessor;

/** The maker's reusable plug-in window: the top bar of icon buttons with
    their tooltips, the preset bar, the top and bottom strips, the pop-ups
    over a translucent veil with their controllers, the standalone program's
    recorder, metronome, studio-room and settings controls, and the news strip.

    A product editor derives from it, registers and places its own sections
    through the hooks, and calls setupResizing and then initialiseEditor at the
    end of its constructor. Every bound is a fraction of the editor's size.

    Members are public so that the product editor and the tests reach them. */
class VontraLegacyUpdatedEditor : public juce::AudioProcessorEditor
{
public:
    VontraLegacyUpdatedEditor (VontraLegacyUpdatedProcessor& processor, juce::AudioProcessorValueTreeState& tree);
    ~VontraLegacyUpdatedEditor() override;

    /** Aspect as height / width, then the size limits. The first size is the
        stored width (kept within the limits) by that width times the aspect. */
    void setupResizing (float aspect, int minimumWidth, int minimumHeight, int maximumWidth, int maximumHeight);

    /** The set-up sequence; called once, last, by the derived constructor. */
    void initialiseEditor();

    void addLegacyComponents();
    void addPresetManager();
    void addRecorderComponents();
    void addMetronomeComponents();
    void addRecorderPopupWindow();
    /** Tells the user why the recorder did not do what was asked. */
    void showRecorderMessage (const juce::String& title, const juce::String& message);
    void setLegacyLambdas();

    /** Both run on every tick of the derived editor's timer. */
    void updateMonoStereoButton();
    void nudgeSizeOnce();

    /** Hides every open pop-up; the veil's click. */
    void closeAllPopups();
    /** Opens the product's manual (a PDF on the maker's web site). */
    void openManual();
    /** The address openManual opens. */
    static juce::String getManualAddress();

    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override;

    virtual void preAddSections() {}
    virtual void addSections() {}
    virtual void postAddSections() {}
    virtual void addExtraComponents() {}
    virtual void layoutSections() {}
    virtual void layoutExtraComponents() {}
    virtual void preImageLoading() {}
    virtual void postLegacyComponents() {}
    virtual void startSectionImageLoading() {}
    virtual void refreshSections() {}
    virtual void closeExtraPopups() {}
    virtual void layoutTopBar();
    virtual void layoutMidiMenus();
    virtual void layoutPopups();
    virtual void layoutPresetManager();
    virtual void layoutRecorderControls();
    virtual void layoutRecordingPopups();
    virtual void layoutMetronomeControls();
    virtual void layoutStudioEnvButton();
    virtual void layoutNewsPopup();
    virtual void setNewsPopupVisible (bool shouldBeVisible);

    struct SizeLimits
    {
        int minimumWidth = 0, minimumHeight = 0, maximumWidth = 0, maximumHeight = 0;
    };

    /** The size the editor takes when asked for width x height: cut to 95 % of
        the usable width and 85 % of the usable height of its display (when
        one is given), then the height at least aspect x width and the width
        that height / aspect, truncated, kept within the limits. */
    static juce::Point<int> fitSize (float width, float height, float aspect, const SizeLimits& limits,
                                     const juce::Rectangle<int>* displayUserArea);

    /** First, so that it goes last: a closed window keeps none of its memory. */
    ClosedWindowMemoryRelease memoryRelease;
    VontraLegacyUpdatedProcessor& legacyProcessor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    const bool isVST3;
    const bool isAbletonLive;
    const bool isStandalone;
    bool sizeNudged = false;
    float aspectRatio = 0.5f;
    SizeLimits sizeLimits;
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    juce::Array<VontraEditorSection*> sections;

    VontraBackgroundVeil veil;
    VontraAboutWindow aboutWindow;
    VontraDorvoTopIconButton aboutButton { "about" };
    VontraTooltipPopup aboutTooltip { "about tooltip", "ABOUT", &aboutButton };
    VontraDorvoTopIconButton settingsButton { "settings" };
    VontraTooltipPopup settingsTooltip { "settings tooltip", "SETTINGS", &settingsButton };
    VontraStandaloneSettingsWindow settingsWindow;
    TunerWindow tunerWindow;
    TunerManager tunerManager;
    VontraDorvoTopIconButton tunerButton { "tuner" };
    VontraTooltipPopup tunerTooltip { "tuner tooltip", "TUNER", &tunerButton };
    std::atomic<bool> inputLayoutChanged { false };
    VontraDorvoTopMonoStereoIconButton monoStereoButton { "mono" };
    VontraTooltipPopup monoStereoTooltip { "mono/stereo tooltip", "MONO/STEREO", &monoStereoButton };
    // After its button, so that it is destroyed first.
    std::unique_ptr<ParameterButtonAttachment> monoStereoAttachment;
    VontraDorvoTopIconButton manualButton { "manual" };
    VontraTooltipPopup manualTooltip { "manual tooltip", "MANUAL", &manualButton };
    VontraMidiLearnPopup midiLearnPopup;
    MidiEditorManager midiEditorManager;
    VontraDorvoTopToggleIconButton midiMapButton { "midi" };
    VontraTooltipPopup midiMapTooltip { "midi map tooltip", "MIDI MAP", &midiMapButton };
    VontraMidiMenu previousPresetMidiMenu { "PreviousPresetMidiMenu" };
    VontraMidiMenu nextPresetMidiMenu { "NextPresetMidiMenu" };
    VontraMidiMenu currentPresetMidiMenu { "CurrentPresetMidiMenu" };
    VontraDorvoTopSection topSection;
    VontraDorvoBottomSection bottomSection;
    std::unique_ptr<PresetManagerComponent> presetBar;

    RecordingFileManager recordingFileManager;
    RecordingPopupWindow recordingPopup;
    ConfirmDeleteRecordingPopupWindow confirmDeleteRecordingPopup;
    RecordingIndicator recordingIndicator;
    VontraDorvoTopIconButton startRecordingButton { "start_recording" };
    VontraDorvoTooltipButton stopRecordingButton { "stop_recording", "REC" };
    RecordingFolderButton recordingFolderButton;
    VontraTooltipPopup recordingTooltip { "recording tooltip" };
    VontraTooltipPopup recordingFolderTooltip { "recording folder tooltip" };
    MetronomeManager metronomeManager;
    MetronomeIndicator metronomeIndicator;
    VontraDorvoTopToggleIconButton metronomeButton { "metronome" };
    MetronomeBPMSlider metronomeTempoSlider { "metronome bpm slider" };
    MetronomeTapTempoButton metronomeTapTempoButton;
    MetronomeGainSlider metronomeGainSlider;
    VontraTooltipPopup metronomeTooltip { "metronome tooltip" };
    VontraTooltipPopup metronomeTempoTooltip { "metronome tempo tooltip" };
    VontraTooltipPopup metronomeTapTempoTooltip { "metronome tap tempo tooltip" };
    VontraTooltipPopup metronomeGainTooltip { "metronome gain tooltip" };
    StudioEnvButton2 studioEnvButton;
    VontraTooltipPopup studioEnvTooltip { "studio environment tooltip" };
    std::unique_ptr<ParameterButtonAttachment> studioEnvAttachment;

    float newsStripFraction = 0.05f;
    std::shared_ptr<WebsiteNewsManager> newsManager;
    WebsiteNewsPopup newsPopup;

private:
    /** The top bar's row: icon size, top, centre line, tooltip height and tooltip top. */
    struct TopRow
    {
        float s, y0, yc, t, ty;
    };
    TopRow getTopRow() const;

    /** The usable area of the display that shows the editor, once it is visible. */
    std::optional<juce::Rectangle<int>> getDisplayUserArea() const;
    /** Makes the constrainer's maximum (what a host's size check allows) the
        largest size fitSize keeps on that display. */
    void updateHostSizeLimits (const std::optional<juce::Rectangle<int>>& userArea);

    /** Shows the mono/stereo button exactly with two inputs, showing the parameter's state. */
    void showMonoStereoButtonForInputs();
    void placeTooltip (VontraTooltipPopup& tooltip, const FloatPrecision& button, float xFraction, float widthInHeights);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraLegacyUpdatedEditor)
};
