#include "MidiMessageProcessor.h"

#include "PluginStateAndPresetManager.h"

MidiMessageProcessor::MidiMessageProcessor (PluginStateAndPresetManager* presets,
                                            juce::AudioProcessorValueTreeState* tree)
    : midiMap (MidiMapManager::getSharedInstance()), presetManager (presets), parameters (tree)
{
    presetCommands.switchPreset = [this] (bool next)
    {
        if (presetManager != nullptr)
            presetManager->switchPreset (next);
    };
    presetCommands.selectPresetByName = [this] (const juce::String& name)
    {
        if (presetManager != nullptr)
            presetManager->selectPresetByName (name);
    };
}

MidiMessageProcessor::~MidiMessageProcessor() = default;

void MidiMessageProcessor::beginLearning (bool toggleStyle)
{
    startNewGeneration (toggleStyle ? LearnMode::toggle : LearnMode::continuous);
}

void MidiMessageProcessor::stopLearning()
{
    startNewGeneration (LearnMode::idle);
    pendingKey.store (0);
}

void MidiMessageProcessor::startNewGeneration (LearnMode mode)
{
    auto state = learnState.load();
    while (! learnState.compare_exchange_weak (state, makeState (generationOf (state) + 1, mode)))
    {
    }
}

void MidiMessageProcessor::process (const juce::MidiMessage& message)
{
    const auto key = MidiKey::fromMessage (message);
    if (! key.has_value())
        return;

    if (tryHandOver (message, *key))
        return;

    apply (message, *key);
}

std::optional<MidiKey> MidiMessageProcessor::keyToLearn (LearnMode mode, const juce::MidiMessage& message,
                                                         MidiKey key) noexcept
{
    if (mode == LearnMode::toggle)
        return message.isController()
                   ? MidiKey::controllerWithValue (message.getControllerNumber(), message.getControllerValue())
                   : key;

    if (mode == LearnMode::continuous && message.isController())
        return key;

    return std::nullopt;
}

bool MidiMessageProcessor::tryHandOver (const juce::MidiMessage& message, MidiKey key) noexcept
{
    auto state = learnState.load();
    for (;;)
    {
        const auto learned = keyToLearn (modeOf (state), message, key);
        if (! learned.has_value())
            return false;

        // Disarming and taking the key in one step: only the first qualifying
        // message of a learn request is learned, whatever follows in the block.
        if (learnState.compare_exchange_weak (state, makeState (generationOf (state), LearnMode::idle)))
        {
            // The window's timer collects it: nothing is posted from here.
            pendingKey.store (packPendingKey (*learned, generationOf (state)));
            return true;
        }
    }
}

juce::uint64 MidiMessageProcessor::packPendingKey (MidiKey key, juce::uint32 generation) noexcept
{
    return pendingMark | ((juce::uint64) generation << 24) | (key.code() & 0xffffffu);
}

MidiKey MidiMessageProcessor::keyOfPending (juce::uint64 pending) noexcept
{
    MidiKey key;
    key.kind = MidiKey::Kind ((pending >> 16) & 0xffu);
    key.number = (std::uint8_t) ((pending >> 8) & 0xffu);
    key.value = (std::uint8_t) (pending & 0xffu);
    return key;
}

void MidiMessageProcessor::deliverLearnedKey()
{
    const auto taken = pendingKey.exchange (0);
    if ((taken & pendingMark) == 0)
        return;

    if (generationOfPending (taken) != generationOf (learnState.load()))
        return;

    onMidiLearn (keyOfPending (taken).toString());
}

void MidiMessageProcessor::apply (const juce::MidiMessage& message, MidiKey key)
{
    const MidiMapManager::SnapshotReader reader (*midiMap);

    const auto* target = reader.findTarget (key);
    if (target == nullptr && message.isController())
        target = reader.findTarget (MidiKey::controllerWithValue (message.getControllerNumber(),
                                                                  message.getControllerValue()));

    if (target != nullptr)
        applyTarget (*target, message);
}

void MidiMessageProcessor::applyTarget (const MidiMapManager::MappedTarget& target, const juce::MidiMessage& message)
{
    using Command = MidiMapManager::MappedTarget::Command;

    if (parameters != nullptr)
    {
        if (auto* parameter = parameters->getParameter (target.target))
        {
            // A program change only switches; a controller also moves continuous
            // parameters, from 0 at value 0 to 1 at value 127.
            if (parameter->isBoolean())
                toggle (*parameter);
            else if (message.isController())
                sendGesture (*parameter, (float) message.getControllerValue() / 127.0f);
            return;
        }
    }

    switch (target.command)
    {
        case Command::switchPresetPrevious:
            if (presetCommands.switchPreset != nullptr)
                presetCommands.switchPreset (false);
            break;

        case Command::switchPresetNext:
            if (presetCommands.switchPreset != nullptr)
                presetCommands.switchPreset (true);
            break;

        case Command::selectPreset:
            if (presetCommands.selectPresetByName != nullptr)
                presetCommands.selectPresetByName (target.presetName);
            break;

        case Command::fixedValue:
            if (parameters != nullptr)
                if (auto* parameter = parameters->getParameter (target.parameterId))
                    sendGesture (*parameter, parameter->convertTo0to1 ((float) target.fixedValue));
            break;

        case Command::none:
            break;
    }
}

void MidiMessageProcessor::toggle (juce::RangedAudioParameter& parameter)
{
    sendGesture (parameter, parameter.getValue() <= 0.5f ? 1.0f : 0.0f);
}

void MidiMessageProcessor::sendGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
