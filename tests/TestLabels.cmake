# Gives every test its CTest labels. CTest includes this after the test lists that
# gtest_discover_tests wrote, so it sees every discovered test by name.
#
#   dsp      the signal chain and its stages, kernels and engines: no window, quick
#            (ctest -L dsp while changing the chain)
#   gui      windows, widgets and the editor, and the standalone program's tests
#   core     the rest of the unit tests: files, presets, settings, MIDI, news
#            (and the checks of the resource generators and of clang compiling the
#            kernels, labelled where they are added)
#   host     the built VST3 plug-in in a host
#   threads  besides one of the above: the tests that start threads of their own
#            or drive the product's threads (scripts/run-sanitizers.sh runs these
#            under ThreadSanitizer)
#
# A unit test's label comes from its suite's name: a new suite of the chain or of
# the windows goes into the lists below; any other is a core test.

set(kestrovan_dsp_suites
    AdaptiveNoiseGate AmpChain AmpChainAtEveryRate AmpChainSound AmpChainStart AudioThread
    BaseProcessor BaseProcessorBuses BaseProcessorPrepare BaseProcessorRouting CabinetResponses
    CabinetStage ConnectedParameter DecibelGain DirectFormFir DualIRConvolution EmbeddedEngineSounds
    ImpulseResponseConvolution InOutStage LowLevelSmoother MetronomeClicks MetronomeLevel
    MetronomeLoading MetronomeOutput MetronomeProcessing MetronomeTapTempo MetronomeTempo
    ModelRateConverter NNModelBank PeakCompressor PerChannelFilter PitchDetector PitchShiftWorker PowerampStage
    PreampAtEveryRate PreampDistortion PreampModelSwitch PreampModelWeights PreampNetwork
    PreampRestingStates SidechainBand StageSwitching StandaloneEngines StudioRoom SwitchClicks
    ToneStack TptHighPass Transposer TunerFeed TunerInProcessor)

set(kestrovan_gui_suites
    AboutWindow AmpKnobs AmpPanels ArtworkDecoding ArtworkLayer BackgroundVeil ButtonColours
    ChannelSelection DeviceSelector DeviceSettingsPanel DialogWidgets EditorFollowsAudioThread
    EditorFrame EditorKeys EditorLifetime EditorLookAndFeel EditorManual EditorMeters
    EditorMetronome EditorMidi EditorMonoStereo EditorPainting EditorPopups EditorSizing
    FilmstripKnob FlatKnobs FlatSlider FloatBounds FloatButtons FloatSliders ImageCache
    ImageTasks Labels LevelMeter MetronomeControls MidiInputList MidiKeys MidiLearnInterface
    MidiMenus MomentarySwitches OneImageSwitch OnlyOnSwitchAndLed PopupWindow PresetBar
    ProductEditor ProductWindowScreenshots RecordingDialog Sections SharedStyle
    StandaloneFilterAppTest StandaloneFilterWindowTest StandaloneLookAndFeel StandaloneMetronome
    StandaloneRecorder StandaloneSettingsWindow StudioEnvironmentButton Tooltips TunerInEditor
    TunerWindow ValuePopups WebsiteNewsCheck WebsiteNewsStrip WidgetGallery WindowFontFolders)

# Matched against the whole name (Suite.Test): news workers, preset work posted
# across threads, the recorder's writer, the convolutions' loaders, the MIDI map's
# snapshots, the standalone holder, the transposer's engine built in the
# background, the preamp models read side by side, the window following the
# audio thread, the standalone program's delayed settings writes, the artwork
# read in bands on worker threads.
set(kestrovan_threaded_tests "PreampDistortion|News|Vst3News|PresetManager|HostBranches|AudioRecorder|ImpulseResponseConvolution|CabinetStage|MidiMap|MidiMessageProcessing|StandaloneEngines|StandalonePluginHolder|Tuner|Transposer|PitchShiftWorker|EditorFollowsAudioThread|Vst3MidiLearn|StandaloneProgram|StandaloneRecorder|SettingsFileKills|AmpPanels|ArtworkDecoding|AboutWindow|ImageTasks|ImageCache")

function(kestrovan_label_tests tests first_label)
    foreach(test IN LISTS tests)
        set(labels ${first_label})
        if(NOT first_label)
            string(REGEX REPLACE "^([^./]+/)?([^./]+)\\..*$" "\\2" suite "${test}")
            # (CTest reads this without policies: no IN_LIST.)
            list(FIND kestrovan_dsp_suites "${suite}" dsp_index)
            list(FIND kestrovan_gui_suites "${suite}" gui_index)
            if(dsp_index GREATER -1)
                set(labels dsp)
            elseif(gui_index GREATER -1)
                set(labels gui)
            else()
                set(labels core)
            endif()
        endif()
        if(test MATCHES "${kestrovan_threaded_tests}")
            list(APPEND labels threads)
        endif()
        set_tests_properties("${test}" PROPERTIES LABELS "${labels}")
    endforeach()
endfunction()

kestrovan_label_tests("${kestrovan_tests_TESTS}" "")
kestrovan_label_tests("${kestrovan_host_tests_TESTS}" host)
kestrovan_label_tests("${kestrovan_standalone_tests_TESTS}" gui)
