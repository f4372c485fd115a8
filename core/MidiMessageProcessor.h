#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

#include "MidiKey.h"
#include "MidiMapManager.h"

class PluginStateAndPresetManager;

/** Applies mapped MIDI messages to parameters and preset commands, and turns
    messages into MIDI keys while a learn request is armed.

    process() runs on the audio thread: it reads the MIDI map's snapshot, never
    blocks, allocates or writes files. A learned key is left in an atomic for
    the message thread, where the window's timer collects it (deliverLearnedKey)
    and onMidiLearn receives it: the audio thread posts no message. */
class MidiMessageProcessor
{
public:
    MidiMessageProcessor (PluginStateAndPresetManager* presetManager, juce::AudioProcessorValueTreeState* parameters);
    virtual ~MidiMessageProcessor();

    /** Audio thread, once per MIDI event of a block, in buffer order. */
    virtual void process (const juce::MidiMessage& message);

    /** Message thread: arms learning. Toggle style learns a program change or a
        controller with its value ("P5", "C64_127"); otherwise a controller
        alone ("C7"). Only the first qualifying message is learned. */
    void beginLearning (bool toggleStyle);

    /** Message thread: disarms learning, and drops a learned key that has not
        yet reached onMidiLearn, so a cancelled or cleared learn records nothing. */
    void stopLearning();

    /** Message thread (the window's timer): hands a key learned since the last
        call to onMidiLearn, unless the learn request was cancelled or renewed
        meanwhile. Does nothing when no key waits. */
    void deliverLearnedKey();

    bool isLearningToggle() const noexcept { return modeOf (learnState.load()) == LearnMode::toggle; }
    bool isLearningContinuous() const noexcept { return modeOf (learnState.load()) == LearnMode::continuous; }

    /** Called on the message thread with each learned key. Does nothing until
        the editor installs its handler. */
    std::function<void (const juce::String&)> onMidiLearn = [] (const juce::String&) {};

    /** Where the preset commands go; by default to the processor's preset
        manager, which hands them to its preset bar. Called on the audio thread. */
    struct PresetCommands
    {
        std::function<void (bool next)> switchPreset;
        std::function<void (const juce::String& name)> selectPresetByName;
    };
    PresetCommands presetCommands;

private:
    enum class LearnMode : juce::uint32 { idle = 0, toggle = 1, continuous = 2 };

    /** Learn state in one word: the mode in the low bits, and a generation that
        every beginLearning and stopLearning advances. A learned key carries the
        generation it was learned in; the message thread delivers it only while
        no arm or stop has happened since. */
    static LearnMode modeOf (juce::uint32 state) noexcept { return LearnMode (state & 3u); }
    static juce::uint32 generationOf (juce::uint32 state) noexcept { return state >> 2; }
    static juce::uint32 makeState (juce::uint32 generation, LearnMode mode) noexcept
    {
        return (generation << 2) | (juce::uint32) mode;
    }
    void startNewGeneration (LearnMode mode);

    /** The key to learn from this message in this state, if it qualifies. */
    static std::optional<MidiKey> keyToLearn (LearnMode mode, const juce::MidiMessage& message, MidiKey key) noexcept;
    bool tryHandOver (const juce::MidiMessage& message, MidiKey key) noexcept;

    void apply (const juce::MidiMessage& message, MidiKey key);
    void applyTarget (const MidiMapManager::MappedTarget& target, const juce::MidiMessage& message);
    static void toggle (juce::RangedAudioParameter& parameter);
    static void sendGesture (juce::RangedAudioParameter& parameter, float normalisedValue);

    std::shared_ptr<MidiMapManager> midiMap;
    PluginStateAndPresetManager* presetManager;
    juce::AudioProcessorValueTreeState* parameters;

    std::atomic<juce::uint32> learnState { 0 };

    /** A learned key waiting for the message thread, in one word so that the
        audio thread hands it over with a single atomic store: the waiting mark,
        the generation it was learned in and the key's code. 0: nothing waits. */
    static juce::uint64 packPendingKey (MidiKey key, juce::uint32 generation) noexcept;
    static MidiKey keyOfPending (juce::uint64 pending) noexcept;
    static juce::uint32 generationOfPending (juce::uint64 pending) noexcept { return (juce::uint32) (pending >> 24); }
    static constexpr juce::uint64 pendingMark = juce::uint64 (1) << 63;
    std::atomic<juce::uint64> pendingKey { 0 };
    static_assert (std::atomic<juce::uint64>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessageProcessor)
};
