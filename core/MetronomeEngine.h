#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>

/** The standalone program's metronome: sample-accurate clicks in a bar of four
    with an accent on the first beat, a tempo in whole BPM, a click level in dB
    ramped per block, and tap tempo. The audio thread renders; the message
    thread starts, stops, sets and taps. State the audio thread works with is
    changed only by the audio thread: the message thread posts requests that
    the next process() carries out first. */
class MetronomeEngine
{
public:
    MetronomeEngine();
    ~MetronomeEngine();

    /** Decodes a click from WAV bytes (any channel count and rate) into both the
        normal and the accent click and resamples them to the current rate. Runs
        once from the constructor with the embedded click; call it only while no
        block is processed. Returns false, leaving the clicks as they were, when
        the bytes are not a readable WAV. */
    bool loadClickSample (const void* wavData, size_t sizeInBytes);

    /** Takes the device rate and resamples the clicks to it; blockSize lets the
        render buffer be sized here rather than on the audio thread. */
    void prepare (double newSampleRate, int blockSize = 0);

    /** Audio thread: tap tempo, then (while running) the block's clicks added to
        output channels 0 and 1. */
    void process (juce::AudioBuffer<float>& buffer);

    void start();
    void stop();
    bool isRunning() const { return running.load(); }

    int getTempo() const { return tempo.load(); }
    /** Whole BPM; zero or negative tempos are ignored. */
    void setTempo (int newTempo);

    float getGain() const { return currentGainDb.load(); }
    void setGain (float newGainDb) { requestedGainDb = newGainDb; }

    int getCurrentBeat() const { return lastBeat.load(); }
    bool consumeBeatFlag() { return beatFlag.exchange (false); }
    bool consumeAccentFlag() { return accentFlag.exchange (false); }
    float consumeTempoChange() { return tempoChanged.exchange (false) ? 1.0f : 0.0f; }

    void tap();
    bool isTapping() const { return tapping.load(); }
    void resetTapTempo();

    static constexpr int minimumTapTempo = 60;
    static constexpr int maximumTapTempo = 240;
    static constexpr float silentGainDb = -100.0f;

private:
    void applyPendingRequests();
    void resampleClick (double ratio, const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination);
    void resampleClicks();
    void renderClicks (juce::AudioBuffer<float>& destination);
    void updateTiming();
    bool placeClick (int numSamples);
    void startClick (juce::AudioBuffer<float>& destination, int numSamples);
    void continueClicks (juce::AudioBuffer<float>& destination, int numSamples);
    void applyGainRamp (juce::AudioBuffer<float>& destination, int numSamples);
    void updateTapTempo (int numSamples);

    static void addClick (juce::AudioBuffer<float>& destination, int destinationStart,
                          const juce::AudioBuffer<float>& click, int clickStart, int numSamples);
    static float gainFromDb (float gainDb);

    juce::AudioBuffer<float> normalClick, accentClick, normalClickResampled, accentClickResampled, scratch;

    double normalClickRate = 44100.0, accentClickRate = 44100.0, sampleRate = 44100.0;

    std::atomic<bool> running { false };
    bool timingUpdateNeeded = false;
    std::atomic<bool> tempoChanged { false };

    static constexpr int barLength = 4;
    std::array<bool, barLength> accents { true, false, false, false };

    int appliedTempo = 60;
    std::atomic<int> tempo { 120 };

    int normalClickPosition = 0, accentClickPosition = 0;

    int samplesPerBeat = 0;
    float fractionPerBeat = 0.0f;

    int sampleCounter = 0;
    float fractionalAccumulator = 0.0f;

    std::atomic<float> currentGainDb { 0.0f };
    std::atomic<float> requestedGainDb { 0.0f };
    float previousGainDb = 0.0f;

    int beatIndex = 0;
    std::atomic<int> lastBeat { 0 };

    int clickOffset = 0;
    bool clickDeferred = false;
    bool startPending = false;

    static constexpr int tapHistorySize = 5;
    static constexpr int minimumTaps = 2;
    std::array<int, tapHistorySize> tapIntervals {};
    int intervalsInUse = 1;
    int samplesSinceLastTap = 0;
    int tapCount = 0;
    std::atomic<bool> tapping { false }, newTap { false }, countingSinceLastTap { false };

    std::atomic<bool> beatFlag { false }, accentFlag { false };

    // Requests from the message thread, carried out by the audio thread.
    std::atomic<bool> startRequested { false }, stopRequested { false }, tapResetRequested { false };
    std::atomic<int> pendingTaps { 0 };

    juce::WavAudioFormat wavFormat;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeEngine)
};
