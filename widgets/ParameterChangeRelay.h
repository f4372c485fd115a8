#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterChangePump.h"

/** Keeps a control in step with a parameter, as JUCE's ParameterAttachment
    does, but without ever posting a message from the thread that changes the
    parameter. A change made on the message thread reaches the control at once.
    A change made on another thread (a host's automation or a mapped MIDI
    controller, on the audio thread) only stores the value and raises a flag,
    both atomics; the shared ParameterChangePump shows it on the message thread
    at its next tick. So the audio thread never allocates, locks or waits for
    the window, and the window still follows the host within a tick.

    The control's side (gestures, undo transactions, values set by the user)
    works as in JUCE's attachment. Built and destroyed on the message thread. */
class ParameterChangeRelay : private juce::AudioProcessorParameter::Listener
{
public:
    /** showValue receives the parameter's value in its own range, on the message thread. */
    ParameterChangeRelay (juce::RangedAudioParameter& parameter, std::function<void (float)> showValue,
                          juce::UndoManager* undoManager);
    ~ParameterChangeRelay() override;

    /** A relay for the tree's parameter with this ID (changes undoable in the
        tree's undo manager), or nullptr when the tree has no such parameter. */
    static std::unique_ptr<ParameterChangeRelay> forTreeParameter (juce::AudioProcessorValueTreeState& tree,
                                                                   const juce::String& parameterId,
                                                                   std::function<void (float)> showValue);

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

    /** Shows the parameter's current value now. */
    void sendInitialUpdate();

    /** Values in the parameter's own range, from the control. */
    void setValueAsCompleteGesture (float newValue);
    void beginGesture();
    void setValueAsPartOfGesture (float newValue);
    void endGesture();

    /** Message thread: shows the latest value a change on another thread left, if any. */
    void showPendingChange();

private:
    void parameterValueChanged (int parameterIndex, float newNormalisedValue) override;
    void parameterGestureChanged (int, bool) override {}
    void show (float normalisedValue);

    juce::RangedAudioParameter& parameter;
    juce::UndoManager* undoManager;
    std::function<void (float)> showValue;

    std::atomic<float> pendingValue { 0.0f };
    std::atomic<bool> changePending { false };
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    juce::SharedResourcePointer<ParameterChangePump> pump;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeRelay)
};
