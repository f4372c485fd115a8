#include "VontraDeviceSelector.h"

namespace
{
    constexpr int noneItemId = -1;

    void placeTruncated (juce::Component& component, float x, float y, float w, float h)
    {
        component.setBounds ((int) x, (int) y, (int) w, (int) h);
    }
}

VontraDeviceSelector::VontraDeviceSelector (juce::AudioDeviceManager& manager, int minInputs, int maxInputs,
                                            int minOutputs, int maxOutputs, bool showMidiInputOptions,
                                            bool showMidiOutputSelector, bool stereoPairs, bool hideAdvanced)
    : deviceManager (manager),
      minOutputChannels (minOutputs), maxOutputChannels (maxOutputs),
      minInputChannels (minInputs), maxInputChannels (maxInputs),
      showChannelsAsStereoPairs (stereoPairs), hideAdvancedOptionsWithButton (hideAdvanced)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();

    if (types.size() > 1)
    {
        deviceTypeBox = std::make_unique<juce::ComboBox>();
        for (int i = 0; i < types.size(); ++i)
            deviceTypeBox->addItem (types.getUnchecked (i)->getTypeName(), i + 1);

        addAndMakeVisible (*deviceTypeBox);
        deviceTypeBox->onChange = [this] { deviceTypeChanged(); };
        deviceTypeLabel = makeLabel ("Audio device type:");
    }

    if (showMidiInputOptions)
    {
        midiInputsList = std::make_unique<MidiInputSelectorComponentListBox> (deviceManager);
        addAndMakeVisible (*midiInputsList);
        midiInputsLabel = makeLabel ("Active MIDI inputs:");
    }

    if (showMidiOutputSelector)
    {
        midiOutputSelector = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*midiOutputSelector);
        midiOutputSelector->onChange = [this] { midiOutputChanged(); };
        midiOutputLabel = makeLabel ("MIDI Output:", "lm");
    }

    deviceManager.addChangeListener (this);
    updateAllControls();
    startTimer (1000);
}

VontraDeviceSelector::~VontraDeviceSelector()
{
    deviceManager.removeChangeListener (this);
    midiOutputLabel.reset();
    midiInputsLabel.reset();
    midiOutputSelector.reset();
    midiInputsList.reset();
    settingsPanel.reset();
    deviceTypeLabel.reset();
    deviceTypeBox.reset();
}

std::unique_ptr<juce::Label> VontraDeviceSelector::makeLabel (const juce::String& text, const juce::String& name)
{
    auto label = std::make_unique<juce::Label> (name, TRANS (text));
    label->setJustificationType (juce::Justification::right);
    label->setColour (juce::Label::textColourId, colours->get (14));
    addAndMakeVisible (*label);
    return label;
}

void VontraDeviceSelector::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

void VontraDeviceSelector::timerCallback()
{
    // Devices plugged in while the window is open show up within a second.
    updateAllControls();
}

void VontraDeviceSelector::deviceTypeChanged()
{
    const auto& types = deviceManager.getAvailableDeviceTypes();

    if (auto* type = types[deviceTypeBox->getSelectedId() - 1])
    {
        settingsPanel.reset();
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls();
    }
}

void VontraDeviceSelector::midiOutputChanged()
{
    const auto id = midiOutputSelector->getSelectedId();

    if (id == noneItemId)
        deviceManager.setDefaultMidiOutputDevice ({});
    else if (juce::isPositiveAndBelow (id - 1, currentMidiOutputs.size()))
        deviceManager.setDefaultMidiOutputDevice (currentMidiOutputs.getReference (id - 1).identifier);
}

void VontraDeviceSelector::updateSettingsPanel()
{
    const auto currentType = deviceManager.getCurrentAudioDeviceType();

    if (settingsPanel != nullptr && settingsPanelType == currentType)
    {
        settingsPanel->followDevice();
        return;
    }

    settingsPanelType = currentType;
    settingsPanel.reset();

    const auto index = deviceTypeBox != nullptr ? deviceTypeBox->getSelectedId() - 1 : 0;

    if (auto* type = deviceManager.getAvailableDeviceTypes()[index])
    {
        AudioDeviceSetupDetails details;
        details.manager = &deviceManager;
        details.minNumInputChannels = minInputChannels;
        details.maxNumInputChannels = maxInputChannels;
        details.minNumOutputChannels = minOutputChannels;
        details.maxNumOutputChannels = maxOutputChannels;
        details.useStereoPairs = showChannelsAsStereoPairs;

        settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (*type, details, hideAdvancedOptionsWithButton);
        addAndMakeVisible (*settingsPanel);
        settingsPanel->updateAllControls();
    }
}

void VontraDeviceSelector::updateMidiOutputBox()
{
    // Rebuilt without a change message: the choice stays the device manager's.
    midiOutputSelector->clear (juce::dontSendNotification);
    currentMidiOutputs = juce::MidiOutput::getAvailableDevices();

    midiOutputSelector->addItem ("<< " + TRANS ("none") + " >>", noneItemId);
    midiOutputSelector->addSeparator();

    const auto defaultOutput = deviceManager.getDefaultMidiOutputIdentifier();

    for (int i = 0; i < currentMidiOutputs.size(); ++i)
    {
        const auto& output = currentMidiOutputs.getReference (i);
        midiOutputSelector->addItem (output.name, i + 1);

        if (defaultOutput.isNotEmpty() && output.identifier == defaultOutput)
            midiOutputSelector->setSelectedId (i + 1);
    }

    // No output, or one that is not plugged in now: the box says so rather
    // than staying blank.
    if (midiOutputSelector->getSelectedId() == 0)
        midiOutputSelector->setSelectedId (noneItemId, juce::dontSendNotification);
}

void VontraDeviceSelector::updateAllControls()
{
    if (deviceTypeBox != nullptr)
        deviceTypeBox->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    updateSettingsPanel();

    if (midiInputsList != nullptr)
    {
        midiInputsList->setDevices (juce::MidiInput::getAvailableDevices());
        midiInputsList->updateContent();
        midiInputsList->repaint();
    }

    if (midiOutputSelector != nullptr)
        updateMidiOutputBox();

    resized();
}

void VontraDeviceSelector::resized()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), w = area.getWidth(), h = area.getHeight();
    const auto R = rowHeight, L = labelFontHeight, G = rowGap;

    const auto controlWidth = 0.515f * w;
    const auto labelOffset = (R - L) / 2.0f;
    const auto bottomRow = area.getY() + h - G - R;
    const auto midiListRow = bottomRow - G - 3.0f * R;

    auto top = area.getY();
    auto remaining = h;

    auto placeLabel = [&] (juce::Label& label, float rowTop)
    {
        label.setFont (fonts->get (2).withHeight (L));
        placeTruncated (label, labelX, rowTop + labelOffset, labelWidth, L);
    };

    if (deviceTypeBox != nullptr)
    {
        placeTruncated (*deviceTypeBox, controlX, top, controlWidth, R);
        placeLabel (*deviceTypeLabel, top);
        top += R + G;
        remaining -= R + G;
    }

    if (midiInputsList != nullptr)
    {
        midiInputsList->cornerSize = R / 2.0f;
        midiInputsList->setRowHeight (juce::jmax (1, (int) R));
        midiInputsList->setFloatBounds (controlX, midiListRow, controlWidth, 3.0f * R);
        placeLabel (*midiInputsLabel, midiListRow);
        remaining -= 3.0f * R + G;
    }

    if (midiOutputSelector != nullptr)
    {
        placeTruncated (*midiOutputSelector, controlX, bottomRow, controlWidth, R);
        placeLabel (*midiOutputLabel, bottomRow);
        remaining -= R + G;
    }

    if (settingsPanel != nullptr)
        settingsPanel->setFloatBounds (x, top, w, remaining - G);
}
