/*
 * Registers the relay with the shared pump and as the parameter's listener for its whole life,
 * leaving both in reverse order on destruction. A change seen on the message thread goes straight
 * to show; a change on any other thread is parked in two atomics that showPendingChange drains on
 * a pump tick. The control side converts values from the parameter's own range to 0..1, skips
 * writes that would change nothing, and opens an undo transaction when a gesture begins. show
 * converts back to the parameter's range before calling the callback.
 */
#include "ParameterChangeRelay.h"

ParameterChangeRelay::ParameterChangeRelay (juce::RangedAudioParameter& p, std::function<void (float)> show,
                                            juce::UndoManager* undo)
    : parameter (p), undoManager (undo), showValue (std::move (show))
{
    pump->add (*this);
    parameter.addListener (this);
}

std::unique_ptr<ParameterChangeRelay> ParameterChangeRelay::forTreeParameter (juce::AudioProcessorValueTreeState& tree,
                                                                              const juce::String& parameterId,
                                                                              std::function<void (float)> show)
{
    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr)
    {
        jassertfalse;
        return nullptr;
    }

    // The tree's undo manager may be null; beginGesture then only starts the host gesture, with no
    // undo transaction.
    return std::make_unique<ParameterChangeRelay> (*parameter, std::move (show), tree.undoManager);
}

ParameterChangeRelay::~ParameterChangeRelay()
{
    // Once removed, no thread calls parameterValueChanged any more (the
    // parameter calls its listeners under the lock that removal takes).
    parameter.removeListener (this);
    pump->remove (*this);
}

void ParameterChangeRelay::sendInitialUpdate()
{
    // The flag is cleared first so that a value parked earlier by another thread cannot be shown
    // on a later tick over the current one.
    changePending = false;
    show (parameter.getValue());
}

void ParameterChangeRelay::setValueAsCompleteGesture (float newValue)
{
    const auto normalised = parameter.convertTo0to1 (newValue);
    // Exact comparison in 0..1: an unchanged value starts no gesture, opens no undo transaction
    // and does not notify the host.
    if (parameter.getValue() == normalised)
        return;

    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    endGesture();
}

void ParameterChangeRelay::beginGesture()
{
    // A fresh transaction per gesture keeps each gesture's changes together as one undo step.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
}

void ParameterChangeRelay::setValueAsPartOfGesture (float newValue)
{
    const auto normalised = parameter.convertTo0to1 (newValue);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void ParameterChangeRelay::endGesture()
{
    parameter.endChangeGesture();
}

void ParameterChangeRelay::parameterValueChanged (int, float newNormalisedValue)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // What a later tick would show is older than this.
        changePending = false;
        show (newNormalisedValue);
        return;
    }

    // Any other thread, the audio thread included: two atomic stores, nothing else.
    pendingValue.store (newNormalisedValue, std::memory_order_relaxed);
    // The release store pairs with the acquire exchange in showPendingChange, so a tick that sees
    // the flag also sees a value at least as new as the one stored with it.
    changePending.store (true, std::memory_order_release);
}

void ParameterChangeRelay::showPendingChange()
{
    // Test and clear happen in one step: a store that lands after the exchange raises the flag
    // again and is shown at the next tick, not lost.
    if (changePending.exchange (false, std::memory_order_acquire))
        show (pendingValue.load (std::memory_order_relaxed));
}

void ParameterChangeRelay::show (float normalisedValue)
{
    // An empty callback makes every show a no-op.
    if (showValue != nullptr)
        showValue (parameter.convertFrom0to1 (normalisedValue));
}
