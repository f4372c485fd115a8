#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <functional>

#include "AudioRecorder.h"
#include "IRConvolution.h"
#include "MetronomeEngine.h"
#include "MidiMessageProcessor.h"
#include "PluginParameters.h"
#include "PluginStateAndPresetManager.h"
#include "Tuner.h"
#include "WebsiteNews.h"

/** The reusable plug-in processor: parameters, state and presets, MIDI, tuner
    feed, the standalone-only engines and the news check. A product derives from
    it and puts its signal chain in processHook, or overrides processBlock. */
class VontraLegacyUpdatedProcessor : public juce::AudioProcessor
{
public:
    VontraLegacyUpdatedProcessor();
    ~VontraLegacyUpdatedProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return JucePlugin_WantsMidiInput != 0; }
    bool producesMidi() const override { return JucePlugin_ProducesMidiOutput != 0; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override {}
    juce::AudioProcessorEditor* createEditor() override = 0;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** The current preset's name: hosts (and the VST3 SDK's validator) expect every program to have one. */
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Called last in prepareToPlay. */
    virtual void prepareHook (double sampleRate, int samplesPerBlock);
    /** Called by processBlock after input routing, with the work buffer. */
    virtual void processHook (juce::AudioBuffer<float>& buffer);
    /** One stereo input bus "Input" and one stereo output bus "Output". */
    virtual juce::AudioProcessor::BusesProperties createBusesProperties();
    /** Called whenever the metronome's tempo has been taken over. */
    virtual void metronomeTempoChanged();

    int getMaxNumChannels() const;
    void setProcessSpec (double sampleRate, int maximumBlockSize, int numChannels);

    /** Routes the input into the work buffer: the two inputs summed at -6 dB each
        in mono-input mode, otherwise the input channels as they are. */
    void copyInputToWorkBuffer (const juce::AudioBuffer<float>& buffer, int numSamples, int numInputChannels,
                                bool monoInput);

    bool isStandalone() const { return wrapperType == wrapperType_Standalone; }

    static constexpr float monoSumGain = 0.50118723f; // 10^-0.3, -6 dB

    juce::AudioProcessorValueTreeState parameters;
    juce::UndoManager undoManager { 30000, 30 };
    juce::dsp::ProcessSpec processSpec { 44100.0, 128, 2 };
    juce::AudioBuffer<float> workBuffer;
    PluginStateAndPresetManager presetManager;
    std::atomic<bool> hasMultipleInputs { false };
    std::function<void()> onPrepareToPlay = [] {};
    juce::CriticalSection onPrepareToPlayLock;
    MidiMessageProcessor midiMessageProcessor;
    Tuner tuner;
    AudioRecorder recorder;
    MetronomeEngine metronome;
    IRConvolution studioEnvironment;
    int metronomeTempo = 120;
    WebsiteNews websiteNews;

protected:
    /** The start every block shares: clears the outputs that have no input, hands on
        the MIDI events, feeds the tuner and routes the input into the work buffer.
        False when there is no input or no output channel, with the outputs cleared. */
    bool beginBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midiMessages);

    /** Copies the work buffer to the outputs: one channel goes to both of two outputs. */
    void copyWorkBufferToOutput (juce::AudioBuffer<float>& buffer, int numSamples);

    /** Standalone only: recorder, studio environment and metronome, in this order. */
    void processStandaloneEngines (juce::AudioBuffer<float>& buffer);

private:
    /** Hands the block's MIDI events to the MIDI message processor, in buffer order. */
    void processMidi (const juce::MidiBuffer& midiMessages);
    static bool isControllerOrProgramChange (const juce::uint8* bytes, int numBytes) noexcept;
    bool isMonoInputOn() const;
    void prepareStandaloneEngines (double sampleRate, int samplesPerBlock);
    void takeOverMetronomeTempo();

    std::atomic<float>* monoInputValue = nullptr;
    std::atomic<float>* studioEnvValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraLegacyUpdatedProcessor)
};
