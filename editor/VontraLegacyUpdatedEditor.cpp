#include "VontraLegacyUpdatedEditor.h"

#include "ExternalLauncher.h"
#include "HostType.h"
#include "PluginParameters.h"
#include "PresetBarFactory.h"
#include "VontraLegacyUpdatedProcessor.h"

#ifndef KESTROVAN_MAKER_SITE
 #define KESTROVAN_MAKER_SITE "https://www.vontradsp.com"
#endif

namespace
{
    bool isAbletonLiveHost()
    {
        const auto& host = hostType();
        return host.isAbletonLive();
    }

    /** The top bar's icon size, row top and gap, as fractions of the editor height. */
    constexpr float iconFraction = 0.029f;
    constexpr float rowTopFraction = 0.017f;
    constexpr float gapFraction = 0.023f;
}

VontraLegacyUpdatedEditor::VontraLegacyUpdatedEditor (VontraLegacyUpdatedProcessor& p,
                                                      juce::AudioProcessorValueTreeState& tree)
    : juce::AudioProcessorEditor (p),
      legacyProcessor (p),
      valueTreeState (tree),
      isVST3 (p.wrapperType == juce::AudioProcessor::wrapperType_VST3),
      isAbletonLive (isAbletonLiveHost()),
      isStandalone (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      settingsWindow (tree),
      tunerWindow (tree),
      tunerManager ([] {}, &p.tuner, &tunerWindow, &tunerButton, &veil),
      midiEditorManager ([] {}, [] (bool) {}, nullptr, {}, MidiMapManager::getSharedInstance(), 1.0f,
                         &p.midiMessageProcessor, &midiLearnPopup, &midiMapButton, &veil),
      topSection (tree),
      bottomSection (tree),
      newsManager (std::make_shared<WebsiteNewsManager> (&p.websiteNews))
{
    // The standalone program's keys reach the window once it has the focus; a
    // plug-in host decides itself whether it passes keys on.
    setWantsKeyboardFocus (true);

    recordingIndicator.setName ("recording indicator");
    recordingIndicator.setInterceptsMouseClicks (false, false);
    metronomeIndicator.setName ("recording indicator");
    metronomeIndicator.setInterceptsMouseClicks (false, false);

    monoStereoAttachment = std::make_unique<ParameterButtonAttachment> (
        valueTreeState, ParameterIds::monoInput, monoStereoButton);

    if (isStandalone)
    {
        recordingFileManager.setRecorder (&p.recorder);
        metronomeManager.setMetronomeEngine (&p.metronome);
        studioEnvAttachment = std::make_unique<ParameterButtonAttachment> (
            valueTreeState, ParameterIds::studioEnv, studioEnvButton);
    }
}

VontraLegacyUpdatedEditor::~VontraLegacyUpdatedEditor()
{
    // A later prepareToPlay must no longer reach this editor.
    const juce::ScopedLock lock (legacyProcessor.onPrepareToPlayLock);
    legacyProcessor.onPrepareToPlay = [] {};
}

//==============================================================================
void VontraLegacyUpdatedEditor::setupResizing (float aspect, int minimumWidth, int minimumHeight,
                                               int maximumWidth, int maximumHeight)
{
    // Read before the limits apply: their first layout stores the size it finds.
    // A stored width comes from outside (a host's state): it is kept within the limits.
    const auto width = juce::jlimit (minimumWidth, maximumWidth, legacyProcessor.presetManager.uiWidth.load());

    aspectRatio = aspect;
    sizeLimits = { minimumWidth, minimumHeight, maximumWidth, maximumHeight };
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setSize (width, (int) ((float) width * aspect));

    if (! isStandalone)
        if (auto* editorConstrainer = getConstrainer())
            editorConstrainer->setFixedAspectRatio (1.0 / (double) aspect);
}

void VontraLegacyUpdatedEditor::initialiseEditor()
{
    preAddSections();
    addSections();
    postAddSections();

    addLegacyComponents();

    postLegacyComponents();
    preImageLoading();
    startSectionImageLoading();
    refreshSections();

    updateMonoStereoButton();
    resized();

    newsStripFraction = 0.035f;
    newsPopup.backgroundColour = juce::Colour (128, 0, 0);
    addChildComponent (newsPopup);

    WebsiteNewsManager::checkWebsiteNewsAsync (newsManager);
}

//==============================================================================
void VontraLegacyUpdatedEditor::addLegacyComponents()
{
    setLegacyLambdas();

    addAndMakeVisible (aboutButton);
    addAndMakeVisible (tunerButton);
    if (isStandalone)
        addAndMakeVisible (settingsButton);
    addAndMakeVisible (manualButton);
    addAndMakeVisible (midiMapButton);

    addChildComponent (monoStereoButton);
    showMonoStereoButtonForInputs();

    addChildComponent (aboutTooltip);
    addChildComponent (tunerTooltip);
    addChildComponent (monoStereoTooltip);
    if (isStandalone)
        addChildComponent (settingsTooltip);
    addChildComponent (manualTooltip);
    addChildComponent (midiMapTooltip);

    if (isStandalone)
    {
        addRecorderComponents();
        addMetronomeComponents();
        addAndMakeVisible (studioEnvButton);
        addChildComponent (studioEnvTooltip);
        studioEnvButton.tooltipPopup = &studioEnvTooltip;
        studioEnvTooltip.setText ("STUDIO ENVIRONMENT");
        bottomSection.studioCaption.setVisible (true);
    }

    addPresetManager();
    addExtraComponents();

    addChildComponent (veil);
    addChildComponent (aboutWindow);
    if (isVST3)
    {
        aboutWindow.showVstNotice = true;
        aboutWindow.addAndMakeVisible (aboutWindow.vstNoticeLabel);
    }

    addChildComponent (midiLearnPopup);
    addChildComponent (tunerWindow);

    if (isStandalone)
    {
        addRecorderPopupWindow();
        addChildComponent (settingsWindow);
    }
}

void VontraLegacyUpdatedEditor::addPresetManager()
{
    presetBar.reset();
    presetBar = PresetBarFactory::createFor (legacyProcessor.presetManager, this, true);
    auto& bar = *presetBar;

    bar.onSaveOpened = [this] { veil.setVisible (true); };
    bar.onDeleteOpened = [this] { veil.setVisible (true); };
    bar.onSaveClosed = [this] { veil.setVisible (false); };
    bar.onDeleteClosed = [this] { veil.setVisible (false); };
    bar.onPresetChanged = [this]
    {
        refreshSections();
        if (presetBar != nullptr)
            midiEditorManager.setupPresetMidiMenu (currentPresetMidiMenu,
                                                   MidiCommands::setPresetPrefix
                                                       + presetBar->getShownPresetName().replace (" ", "-_-"));
    };

    addAndMakeVisible (bar);
    bar.addTooltipsToOwner();

    bar.onPreviousRightClick = [this] { previousPresetMidiMenu.setVisible (true); };
    bar.onNextRightClick = [this] { nextPresetMidiMenu.setVisible (true); };
    bar.onPresetMenuRightClick = [this] { currentPresetMidiMenu.setVisible (true); };

    midiEditorManager.setupPresetMidiMenu (previousPresetMidiMenu, MidiCommands::switchPresetPrevious);
    midiEditorManager.setupPresetMidiMenu (nextPresetMidiMenu, MidiCommands::switchPresetNext);

    addChildComponent (previousPresetMidiMenu);
    addChildComponent (nextPresetMidiMenu);
    addChildComponent (currentPresetMidiMenu);
}

void VontraLegacyUpdatedEditor::setLegacyLambdas()
{
    veil.onClick = [this] { closeAllPopups(); };
    aboutButton.onClick = [this] { aboutWindow.open(); };
    aboutWindow.onShow = [this]
    {
        veil.setVisible (true);
        layoutPopups();
    };
    aboutWindow.onClose = [this] { veil.setVisible (false); };

    auto startLearning = [this] (juce::String parameterId, VontraMidiMenu* menu)
    {
        midiEditorManager.startLearning (valueTreeState, parameterId, menu);
    };
    for (auto* section : sections)
        section->onMidiLearnRequested = startLearning;
    bottomSection.onMidiLearnRequested = startLearning;

    midiEditorManager.showAllMenus = [this] (bool shown)
    {
        for (auto* section : sections)
            section->setMidiMenusVisible (shown);
        bottomSection.setMidiMenusVisible (shown);
        for (auto* menu : { &previousPresetMidiMenu, &nextPresetMidiMenu, &currentPresetMidiMenu })
        {
            menu->pinned = shown;
            menu->setVisible (shown);
        }
    };
    midiEditorManager.relayout = [this] { layoutPopups(); };
    midiEditorManager.setLambdas();

    tunerManager.relayout = [this] { layoutPopups(); };
    tunerManager.setLambdas();

    settingsButton.onClick = [this]
    {
        if (! isStandalone)
            return;
        settingsWindow.createDeviceSelector();
        settingsWindow.open();
    };
    settingsWindow.onShow = [this]
    {
        veil.setVisible (true);
        layoutPopups();
    };
    settingsWindow.onClose = [this] { veil.setVisible (false); };

    manualButton.onClick = [this] { openManual(); };

    {
        const juce::ScopedLock lock (legacyProcessor.onPrepareToPlayLock);
        legacyProcessor.onPrepareToPlay = [this] { inputLayoutChanged.store (true); };
    }

    newsPopup.onDismiss = [this] (WebsiteNewsType type)
    {
        newsManager->storeShownVersion (type);
        newsManager->show (false);
    };
    newsManager->show = [this] (bool shown) { setNewsPopupVisible (shown); };
    newsManager->setUrl = [this] (const juce::String& url) { newsPopup.url = url; };
    newsManager->setText = [this] (const juce::String& text)
    {
        newsPopup.linkButton.linkText = text;
        newsPopup.linkButton.repaint();
    };
    newsManager->setType = [this] (WebsiteNewsType type) { newsPopup.type = type; };
}

void VontraLegacyUpdatedEditor::addRecorderComponents()
{
    addChildComponent (recordingIndicator);
    addAndMakeVisible (startRecordingButton);
    addChildComponent (stopRecordingButton);
    // Never drawn: the blinking indicator shows on its square, and it still takes the click.
    stopRecordingButton.setAlpha (0.0f);
    addAndMakeVisible (recordingFolderButton);
    stopRecordingButton.setEnabled (false);

    startRecordingButton.onClick = [this]
    {
        // A take that cannot start never looks like one that runs.
        const auto started = recordingFileManager.startRecording();
        if (started.failed())
        {
            showRecorderMessage ("Recording cannot start", started.getErrorMessage());
            return;
        }

        startRecordingButton.setEnabled (false);
        stopRecordingButton.setEnabled (true);
        startRecordingButton.setVisible (false);
        stopRecordingButton.setVisible (true);
        recordingIndicator.setVisible (true);
        recordingIndicator.lit = true;
        recordingIndicator.startTimer (800);
        recordingIndicator.repaint();
        recordingFolderButton.setEnabled (false);
    };

    // Ends the take when the user stops it, and when it stopped on its own
    // because its file could not be written further: then the player is told
    // why, and what was written is offered as an incomplete take.
    const auto endTake = [this]
    {
        recordingFileManager.stopRecording();
        // A take that recorded nothing is not offered for saving.
        const auto holdsAudio = recordingFileManager.lastTakeHoldsAudio();
        const auto failure = recordingFileManager.getTakeFailure();
        startRecordingButton.setEnabled (! holdsAudio);
        stopRecordingButton.setEnabled (false);
        if (holdsAudio)
        {
            recordingPopup.setIncompleteTake (failure);
            recordingPopup.open();
        }
        else if (failure.isNotEmpty())
        {
            showRecorderMessage ("Recording stopped", failure);
        }
        else
        {
            showRecorderMessage ("Nothing was recorded", "The take holds no audio: the audio device delivered "
                                 "nothing while it ran. Check the audio device in the settings.");
        }
        startRecordingButton.setVisible (true);
        stopRecordingButton.setVisible (false);
        recordingIndicator.setVisible (false);
        recordingIndicator.lit = false;
        recordingIndicator.stopTimer();
        recordingIndicator.repaint();
        recordingFolderButton.setEnabled (true);
    };

    stopRecordingButton.onClick = endTake;
    recordingFileManager.onTakeStopped = endTake;

    recordingFolderButton.onClick = [this]
    {
        ExternalLauncher::openFolder (recordingFileManager.getRecordingsFolder());
    };

    addChildComponent (recordingTooltip);
    addChildComponent (recordingFolderTooltip);
    startRecordingButton.tooltipPopup = &recordingTooltip;
    stopRecordingButton.tooltipPopup = &recordingTooltip;
    recordingTooltip.setText ("START/STOP RECORDING [R]");
    recordingFolderButton.tooltipPopup = &recordingFolderTooltip;
    recordingFolderTooltip.setText ("OPEN RECORDING FOLDER");
}

void VontraLegacyUpdatedEditor::showRecorderMessage (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void VontraLegacyUpdatedEditor::addRecorderPopupWindow()
{
    addChildComponent (recordingPopup);
    recordingPopup.onShow = [this]
    {
        veil.setVisible (true);
        recordingPopup.setDefaultFileName();
        recordingPopup.grabKeyboardFocus();
    };
    recordingPopup.onClose = [this]
    {
        startRecordingButton.setEnabled (true);
        veil.setVisible (false);
        grabKeyboardFocus();
    };

    addChildComponent (confirmDeleteRecordingPopup);
    confirmDeleteRecordingPopup.onShow = [this]
    {
        recordingPopup.getInnerVeil().setVisible (true);
        confirmDeleteRecordingPopup.grabKeyboardFocus();
    };
    confirmDeleteRecordingPopup.onClose = [this] { recordingPopup.getInnerVeil().setVisible (false); };

    recordingPopup.onSave = [this] (const juce::String& fileName)
    {
        // A take that could not be copied stays in the dialog with the reason.
        const auto saved = recordingFileManager.saveAs (fileName);
        if (saved.failed())
        {
            recordingPopup.showError (saved.getErrorMessage());
            return;
        }

        recordingPopup.close();
        startRecordingButton.setEnabled (true);

        const auto failure = recordingFileManager.getTakeFailure();
        if (failure.isNotEmpty())
            showRecorderMessage ("Incomplete take saved",
                                 failure + " It was saved as \"" + recordingFileManager.getLastSavedFile().getFileName()
                                     + "\", as far as it was recorded.");
    };
    recordingPopup.onDelete = [this] { confirmDeleteRecordingPopup.open(); };
    confirmDeleteRecordingPopup.onConfirm = [this]
    {
        confirmDeleteRecordingPopup.close();
        recordingPopup.close();
        startRecordingButton.setEnabled (true);
    };
    confirmDeleteRecordingPopup.onCancel = [this] { confirmDeleteRecordingPopup.close(); };
}

void VontraLegacyUpdatedEditor::addMetronomeComponents()
{
    addChildComponent (metronomeIndicator);
    addAndMakeVisible (metronomeButton);
    addAndMakeVisible (metronomeTempoSlider);
    addAndMakeVisible (metronomeTapTempoButton);
    addAndMakeVisible (metronomeGainSlider);

    metronomeButton.onClick = [this]
    {
        if (metronomeManager.isPlaying())
        {
            metronomeManager.stop();
            metronomeIndicator.setVisible (false);
            metronomeIndicator.beatColour = false;
            metronomeIndicator.lit = false;
        }
        else
        {
            metronomeManager.start();
            metronomeIndicator.setVisible (true);
            metronomeIndicator.lit = true;
        }
        metronomeIndicator.repaint();
    };
    metronomeTempoSlider.onValueChange = [this] { metronomeManager.setBpm ((int) metronomeTempoSlider.getValue()); };
    metronomeGainSlider.onValueChange = [this] { metronomeManager.setGain ((float) metronomeGainSlider.getValue()); };
    metronomeTapTempoButton.onClick = [this]
    {
        if (metronomeManager.hasEngine())
            metronomeManager.tap();
    };

    auto flipBeatColour = [this] (int)
    {
        metronomeIndicator.beatColour = ! metronomeIndicator.beatColour;
        metronomeIndicator.repaint();
    };
    metronomeManager.onBeat = flipBeatColour;
    metronomeManager.onAccent = flipBeatColour;
    metronomeManager.onTempoChanged = [this] (int)
    {
        metronomeTempoSlider.setValue (metronomeManager.getBpm(), juce::sendNotificationAsync);
    };

    metronomeTempoSlider.setValue (metronomeManager.getBpm(), juce::sendNotificationAsync);
    metronomeGainSlider.setValue (metronomeManager.getGain(), juce::sendNotificationAsync);

    // A window built while the metronome plays shows it playing: the button on
    // (so that its next click stops it) and the indicator lit.
    const auto playing = metronomeManager.isPlaying();
    metronomeButton.setToggleState (playing, juce::dontSendNotification);
    metronomeIndicator.setVisible (playing);
    metronomeIndicator.lit = playing;

    const std::pair<VontraTooltipPopup*, std::pair<TooltipConnection*, const char*>> tooltips[] = {
        { &metronomeTooltip, { &metronomeButton, "START/STOP METRONOME [M]" } },
        { &metronomeTempoTooltip, { &metronomeTempoSlider, "TEMPO (BPM)" } },
        { &metronomeTapTempoTooltip, { &metronomeTapTempoButton, "TAP TEMPO [T]" } },
        { &metronomeGainTooltip, { &metronomeGainSlider, "METRONOME GAIN" } },
    };
    for (const auto& [tooltip, control] : tooltips)
    {
        addChildComponent (*tooltip);
        control.first->tooltipPopup = tooltip;
        tooltip->setText (control.second);
    }
}

//==============================================================================
void VontraLegacyUpdatedEditor::showMonoStereoButtonForInputs()
{
    const auto multipleInputs = legacyProcessor.hasMultipleInputs.load();

    // The button shows what the audio does: when it appears it takes the
    // parameter's state (it may have been forced off while hidden).
    if (multipleInputs)
    {
        const auto* monoInput = valueTreeState.getRawParameterValue (ParameterIds::monoInput);
        monoStereoButton.setToggleState (monoInput != nullptr && monoInput->load() > 0.5f, juce::dontSendNotification);
    }
    else
    {
        monoStereoButton.setToggleState (false, juce::dontSendNotification);
    }

    monoStereoButton.setVisible (multipleInputs);
}

void VontraLegacyUpdatedEditor::updateMonoStereoButton()
{
    if (! inputLayoutChanged.exchange (false))
        return;

    showMonoStereoButtonForInputs();
    layoutTopBar();
}

void VontraLegacyUpdatedEditor::nudgeSizeOnce()
{
    // Only once the window is on the screen. Until a VST3 host attaches the
    // view, JUCE runs the plug-in's timers on a thread of its own on Linux,
    // and a resize from there would reach the host's window from that thread.
    if (! isVST3 || sizeNudged || getPeer() == nullptr)
        return;

    sizeNudged = true;
    const auto width = getWidth();
    for (auto nudgedWidth : { width + 1, width - 1, width })
        setSize (nudgedWidth, (int) ((float) nudgedWidth * aspectRatio));
}

//==============================================================================
void VontraLegacyUpdatedEditor::closeAllPopups()
{
    auto closeIfOpen = [] (VontraPopupWindow& popup)
    {
        if (popup.isVisible())
            popup.close();
    };

    closeIfOpen (aboutWindow);
    closeIfOpen (settingsWindow);
    if (midiLearnPopup.isVisible())
    {
        midiEditorManager.stopLearning();
        midiLearnPopup.close();
    }
    closeIfOpen (tunerWindow);
    if (isStandalone)
    {
        closeIfOpen (confirmDeleteRecordingPopup);
        closeIfOpen (recordingPopup);
    }

    closeExtraPopups();

    if (presetBar != nullptr)
    {
        if (presetBar->saveOpen)
        {
            veil.setVisible (false);
            presetBar->closeSavePopup();
        }
        if (presetBar->deleteOpen)
        {
            veil.setVisible (false);
            presetBar->closeDeletePopup();
        }
    }
}

juce::String VontraLegacyUpdatedEditor::getManualAddress()
{
    const auto productName = juce::String ("Kestrovan").replace (" ", "_");
    return juce::String (KESTROVAN_MAKER_SITE) + "/files/manuals/Vontra_DSP_" + productName + "_Manual.pdf";
}

void VontraLegacyUpdatedEditor::openManual()
{
    ExternalLauncher::openWebAddress (getManualAddress());
}

void VontraLegacyUpdatedEditor::setNewsPopupVisible (bool shouldBeVisible)
{
    newsPopup.setVisible (shouldBeVisible);
}

//==============================================================================
juce::Point<int> VontraLegacyUpdatedEditor::fitSize (float width, float height, float aspect, const SizeLimits& limits,
                                                     const juce::Rectangle<int>* displayUserArea)
{
    if (displayUserArea != nullptr)
    {
        width = juce::jmin (width, 0.95f * (float) displayUserArea->getWidth());
        height = juce::jmin (height, 0.85f * (float) displayUserArea->getHeight());
    }

    // The height is at least aspect x width; the width follows the height. When
    // the width decides, it is kept as it is rather than recomputed through a
    // division that may land a hair below it.
    auto fitted = aspect * width >= height ? juce::Point<int> ((int) width, (int) (aspect * width))
                                           : juce::Point<int> ((int) (height / aspect), (int) height);

    if (limits.maximumWidth > 0)
    {
        const auto limitedWidth = juce::jlimit (limits.minimumWidth, limits.maximumWidth, fitted.x);
        if (limitedWidth != fitted.x)
            fitted = { limitedWidth, (int) (aspect * (float) limitedWidth) };
        fitted.y = juce::jlimit (limits.minimumHeight, limits.maximumHeight, fitted.y);
    }

    return fitted;
}

std::optional<juce::Rectangle<int>> VontraLegacyUpdatedEditor::getDisplayUserArea() const
{
    // A virtual or headless display may have none: the size limits then apply alone.
    if (isVisible())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            return display->userArea;

    return std::nullopt;
}

void VontraLegacyUpdatedEditor::updateHostSizeLimits (const std::optional<juce::Rectangle<int>>& userArea)
{
    // The host sizes its window through the constrainer (the VST3 view's size
    // check reads its limits and aspect): its largest size must be the largest
    // the editor keeps on this display, or the host's window and the editor
    // disagree and the editor sits in a black frame.
    auto* editorConstrainer = getConstrainer();
    if (isStandalone || editorConstrainer == nullptr || sizeLimits.maximumWidth <= 0)
        return;

    const auto largest = fitSize ((float) sizeLimits.maximumWidth, (float) sizeLimits.maximumHeight, aspectRatio,
                                  sizeLimits, userArea ? &*userArea : nullptr);
    if (editorConstrainer->getMaximumWidth() != largest.x || editorConstrainer->getMaximumHeight() != largest.y)
        editorConstrainer->setSizeLimits (sizeLimits.minimumWidth, sizeLimits.minimumHeight, largest.x, largest.y);
}

void VontraLegacyUpdatedEditor::parentHierarchyChanged()
{
    // A host may check a size before it first lays the editor out on its display.
    updateHostSizeLimits (getDisplayUserArea());
}

void VontraLegacyUpdatedEditor::visibilityChanged()
{
    updateHostSizeLimits (getDisplayUserArea());
}

void VontraLegacyUpdatedEditor::resized()
{
    if (getWidth() <= 0)
        return;

    auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (isAbletonLive)
        if (auto* parent = getParentComponent())
            if (getHeight() > parent->getHeight())
                width = (float) parent->getHeight() / aspectRatio;

    const auto userArea = getDisplayUserArea();
    updateHostSizeLimits (userArea);

    const auto fitted = fitSize (width, height, aspectRatio, sizeLimits, userArea ? &*userArea : nullptr);
    if (fitted.x != getWidth() || fitted.y != getHeight())
    {
        // The new size calls resized() again, which lays everything out.
        setSize (fitted.x, fitted.y);
        return;
    }

    layoutMidiMenus();
    layoutSections();
    layoutExtraComponents();

    // The sections' menus sit beside controls that layoutSections has just placed.
    for (auto* section : sections)
        section->setMidiMenuScale (midiEditorManager.menuHeight);

    layoutTopBar();
    layoutPresetManager();
    layoutPopups();
    layoutNewsPopup();

    legacyProcessor.presetManager.uiWidth = getWidth();
    legacyProcessor.presetManager.uiHeight = getHeight();
}

//==============================================================================
void VontraLegacyUpdatedEditor::placeTooltip (VontraTooltipPopup& tooltip, const FloatPrecision& button,
                                              float xFraction, float widthInHeights)
{
    const auto s = iconFraction * (float) getHeight();
    const auto t = 0.85f * s;
    const auto b = button.getFloatBounds();
    const auto width = std::abs (widthInHeights) * t;
    // A negative width opens the tooltip to the left of the given point.
    const auto x = b.getX() + xFraction * b.getWidth() - (widthInHeights < 0.0f ? width : 0.0f);
    tooltip.setFloatBounds (x, rowTopFraction * (float) getHeight() - 0.3f * s, width, t);
}

void VontraLegacyUpdatedEditor::layoutTopBar()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto s = iconFraction * H;
    const auto y0 = rowTopFraction * H;
    const auto g = gapFraction * H;

    aboutButton.setFloatBounds (g, y0, s, s);
    manualButton.setFloatBounds (2.0f * g + s, y0, s, s);
    if (isStandalone)
        settingsButton.setFloatBounds (3.0f * g + 2.0f * s, y0, s, s);
    tunerButton.setFloatBounds (W - g - s, y0, s, s);
    midiMapButton.setFloatBounds (W - 2.0f * g - 2.0f * s, y0, s, s);
    if (monoStereoButton.isVisible())
        monoStereoButton.setFloatBounds (W - 3.0f * g - 3.3f * s, y0, 1.3f * s, s);

    if (isStandalone)
    {
        layoutRecorderControls();
        layoutMetronomeControls();
        layoutStudioEnvButton();
    }

    placeTooltip (aboutTooltip, aboutButton, 0.75f, 3.6f);
    placeTooltip (tunerTooltip, tunerButton, 0.25f, -3.5f);
    placeTooltip (monoStereoTooltip, monoStereoButton, 0.3f, -6.2f);
    if (isStandalone)
        placeTooltip (settingsTooltip, settingsButton, 0.75f, 4.4f);
    placeTooltip (manualTooltip, manualButton, 0.75f, 4.1f);
    placeTooltip (midiMapTooltip, midiMapButton, 0.25f, -4.6f);
}

VontraLegacyUpdatedEditor::TopRow VontraLegacyUpdatedEditor::getTopRow() const
{
    TopRow row;
    row.s = iconFraction * (float) getHeight();
    row.y0 = rowTopFraction * (float) getHeight();
    row.yc = row.y0 + 0.5f * row.s;
    row.t = 0.85f * row.s;
    row.ty = row.yc - row.t + 0.05f * row.s;
    return row;
}

void VontraLegacyUpdatedEditor::layoutRecorderControls()
{
    const auto [s, y0, yc, t, ty] = getTopRow();
    const auto x0 = 0.19f * (float) getWidth();

    startRecordingButton.setFloatBounds (x0, y0, s, s);
    stopRecordingButton.setFloatBounds (x0, y0, s, s);
    recordingFolderButton.setFloatBounds (x0 + 1.1f * s, yc - 0.325f * s - 0.02f * s, 1.307f * 0.65f * s, 0.65f * s);
    const auto side = juce::jmax (0.0f, s - 0.62f * s);
    recordingIndicator.setFloatBounds (x0 + 0.31f * s, y0 + 0.31f * s, side, side);

    recordingTooltip.setFloatBounds (x0 + 0.75f * s, ty, 10.5f * t, t);
    const auto folder = recordingFolderButton.getFloatBounds();
    recordingFolderTooltip.setFloatBounds (folder.getX() + 0.75f * folder.getWidth(), ty, 10.5f * t, t);
}

void VontraLegacyUpdatedEditor::layoutMetronomeControls()
{
    const auto [s, y0, yc, t, ty] = getTopRow();
    const auto x0 = 0.72f * (float) getWidth();
    const auto x1 = x0 + 0.875f * s;
    const auto x2 = x1 + 1.475f * s;
    const auto x3 = x2 + 1.3f * s;

    metronomeButton.setFloatBounds (x0, y0, s, s);
    metronomeIndicator.setFloatBounds (x0 - 0.42f * s, yc - 0.15f * s, 0.3f * s, 0.3f * s);
    metronomeTempoSlider.setFloatBounds (x1, y0, 1.5f * s, s);
    metronomeTapTempoButton.setFloatBounds (x2, yc - 0.45f * s, 0.9f * s, 0.9f * s);
    metronomeGainSlider.setFloatBounds (x3, yc - 0.35f * s, 2.45f * s, 0.7f * s);

    metronomeTooltip.setFloatBounds (x0 + 0.75f * s, ty, 11.0f * t, t);
    metronomeTempoTooltip.setFloatBounds (x1 + 1.125f * s, ty, 5.7f * t, t);
    metronomeTapTempoTooltip.setFloatBounds (x2 + 0.675f * s, ty, 5.9f * t, t);
    metronomeGainTooltip.setFloatBounds (x3 + 1.8375f * s, ty, 7.5f * t, t);
}

void VontraLegacyUpdatedEditor::layoutStudioEnvButton()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto b = 0.0544f * H;
    studioEnvButton.setFloatBounds (0.9f * W - 0.5f * b, 0.93f * H - 0.5f * b, b, b);
    const auto t = 0.85f * iconFraction * H;
    studioEnvTooltip.setFloatBounds (0.9f * W - 0.1f * b - 9.0f * t, 0.93f * H - t - 0.2f * b, 9.0f * t, t);
}

void VontraLegacyUpdatedEditor::layoutPresetManager()
{
    if (presetBar == nullptr)
        return;

    const auto W = (float) getWidth(), H = (float) getHeight();
    presetBar->setFloatBounds (0.35f * W, rowTopFraction * H, 0.3f * W, iconFraction * H);
}

void VontraLegacyUpdatedEditor::layoutMidiMenus()
{
    const auto m = 0.045f * (float) getHeight();
    midiEditorManager.menuHeight = m;

    for (auto* section : sections)
        section->setMidiMenuScale (m);

    // The bottom strip places its own menus; this only hands it the height.
    bottomSection.setMidiMenuScale (m);
}

void VontraLegacyUpdatedEditor::layoutPopups()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    auto centred = [W, H] (juce::Component& popup, float w, float h)
    {
        if (auto* precise = dynamic_cast<FloatPrecision*> (&popup))
            precise->setFloatBounds (0.5f * W - 0.5f * w, 0.5f * H - 0.5f * h, w, h);
    };

    if (midiLearnPopup.isVisible())
        centred (midiLearnPopup, 4.0f * 0.28f * H, 0.28f * H);

    if (presetBar != nullptr)
    {
        const auto m = midiEditorManager.menuHeight;
        const auto e = 2.3f * m;
        const auto previous = presetBar->getPreviousButtonBounds();
        const auto next = presetBar->getNextButtonBounds();
        const auto menu = presetBar->getPresetMenuBounds();
        previousPresetMidiMenu.setFloatBounds (previous.getRight() - 1.25f * e, previous.getY() + 0.25f * m, e, m);
        nextPresetMidiMenu.setFloatBounds (next.getRight() - 1.25f * e, next.getY() + 0.25f * m, e, m);
        currentPresetMidiMenu.setFloatBounds (menu.getX() + 0.25f * e, menu.getY() + 0.25f * m, e, m);
    }

    if (isStandalone && settingsWindow.isVisible())
        centred (settingsWindow, 0.95f * H, 0.85f * H);

    veil.setFloatBounds (0.0f, 0.0f, W, H);

    if (aboutWindow.isVisible())
    {
        const auto extraLines = isStandalone ? 1 : 2;
        centred (aboutWindow, 0.72f * H, 0.45f * H + (float) extraLines * 0.075f * H);
    }

    if (tunerWindow.isVisible())
    {
        if (H > W)
        {
            const auto width = juce::jmin (0.55f * H, 0.95f * W);
            centred (tunerWindow, width, 0.625f * width);
        }
        else
        {
            centred (tunerWindow, 1.6f * 0.48f * H, 0.48f * H);
        }
    }

    if (isStandalone)
        layoutRecordingPopups();
}

void VontraLegacyUpdatedEditor::layoutRecordingPopups()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto width = H > W ? 0.9f * W : 1.7f * 0.35f * H;
    const auto height = H > W ? width / 1.7f : 0.35f * H;
    for (auto* popup : std::initializer_list<VontraPopupWindow*> { &recordingPopup, &confirmDeleteRecordingPopup })
        popup->setFloatBounds (0.5f * W - 0.5f * width, 0.5f * H - 0.5f * height, width, height);
}

void VontraLegacyUpdatedEditor::layoutNewsPopup()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto f = newsStripFraction;
    newsPopup.setFloatBounds (0.0f, H - f * H, W, f * H);
}

//==============================================================================
bool VontraLegacyUpdatedEditor::keyPressed (const juce::KeyPress& key)
{
    const auto description = key.getTextDescription().toLowerCase();
    const auto mods = key.getModifiers();

    if (isStandalone)
    {
        if (description == "r")
        {
            (startRecordingButton.isVisible() ? static_cast<juce::Button&> (startRecordingButton)
                                              : static_cast<juce::Button&> (stopRecordingButton)).triggerClick();
            return true;
        }
        if (description == "m")
        {
            metronomeButton.triggerClick();
            return true;
        }
        if (description == "t")
        {
            metronomeTapTempoButton.triggerClick();
            return true;
        }
    }

    const auto redo = (mods.isCtrlDown() && mods.isShiftDown() && description.endsWith ("z"))
                   || (mods.isCtrlDown() && description.endsWith ("y"));
    const auto undo = ! redo && mods.isCtrlDown() && description.endsWith ("z");

    if (redo)
    {
        if (presetBar != nullptr && presetBar->redoButton.isEnabled())
            presetBar->redo();
        return true;
    }

    if (undo)
    {
        if (presetBar != nullptr && presetBar->undoButton.isEnabled())
            presetBar->undo();
        return true;
    }

    return false;
}
