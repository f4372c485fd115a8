#include "VontraStandaloneSettingsWindow.h"

#include "VontraStandalonePluginHolder.h"

VontraStandaloneSettingsWindow::VontraStandaloneSettingsWindow (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    muteToggle.setClickingTogglesState (true);
    addAndMakeVisible (muteToggle);
}

VontraStandaloneSettingsWindow::~VontraStandaloneSettingsWindow() = default;

void VontraStandaloneSettingsWindow::createDeviceSelector()
{
    auto* holder = juce::VontraStandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return;

    const auto& processor = parameters.processor;
    const auto inputs = juce::jmax (0, processor.getTotalNumInputChannels());
    const auto outputs = juce::jmax (0, processor.getTotalNumOutputChannels());
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (holder->deviceManager, 0, inputs, 0, outputs,
                                                                            true, true, false, false);
    addAndMakeVisible (*deviceSelector);
    muteToggle.getToggleStateValue().referTo (holder->shouldMuteInput);
    resized();
}

void VontraStandaloneSettingsWindow::layoutContent()
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    const auto row = 0.08f * h;
    muteToggle.setBounds (juce::Rectangle<float> (x + 0.25f * w, y + 0.02f * h, 0.2f * w, row).toNearestInt());
    if (deviceSelector != nullptr)
        deviceSelector->setBounds (juce::Rectangle<float> (x, y + 0.02f * h + row + 0.025f * h, w, h - row - 0.07f * h).toNearestInt());
}
