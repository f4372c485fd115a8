/*
 * Drives one audio device type's settings panel against the shared device manager.
 * updateAllControls takes a snapshot of what is shown and creates or removes each box, list,
 * label, meter and test button as the setup limits and the running device allow. It then lays them
 * out and sets the panel's height to its lowest child. User choices flow through updateConfig into
 * setAudioDeviceSetup, while manager change messages and followDevice bring the controls back in
 * step; followDevice rebuilds only when the ShownDevice snapshot differs. resized takes its row
 * sizes from the enclosing VontraDeviceSelector.
 */
#include "AudioDeviceSettingsPanel.h"

#include "VontraDeviceSelector.h"

namespace
{
    // The none entry's id is negative so it never clashes with device ids, which start at 1, and a
    // selected id below 0 therefore means no device.
    constexpr int noneItemId = -1;

    // The casts truncate toward zero, so a fractional position such as 10.9 lands on 10.
    void placeTruncated (juce::Component& component, float x, float y, float w, float h)
    {
        component.setBounds ((int) x, (int) y, (int) w, (int) h);
    }
}

AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& deviceType,
                                                    const AudioDeviceSetupDetails& details, bool)
    : type (deviceType), setup (details)
{
    // The program never hides advanced options, and the device types of this
    // platform have no control panel of their own, so nothing else is built.
    type.scanForDevices();
    // Paired with the removal in the destructor; each manager change message rebuilds every
    // control.
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    setup.manager->removeChangeListener (this);
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

juce::String AudioDeviceSettingsPanel::noneItemText() const
{
    return "<< " + TRANS ("none") + " >>";
}

std::unique_ptr<juce::Label> AudioDeviceSettingsPanel::makeLabel (const juce::String& text)
{
    // The label is added as a child here, and the caller keeps the returned pointer, so resetting
    // that pointer deletes the label.
    auto label = std::make_unique<juce::Label> (juce::String(), TRANS (text));
    label->setJustificationType (juce::Justification::right);
    label->setColour (juce::Label::textColourId, colours->get (14));
    addAndMakeVisible (*label);
    return label;
}

juce::AudioIODevice* AudioDeviceSettingsPanel::getRunningDevice() const
{
    auto* device = setup.manager->getCurrentAudioDevice();
    // A current device that is closed counts as no device, so a stopped device hides the rate,
    // buffer and channel controls.
    return device != nullptr && device->isOpen() ? device : nullptr;
}

bool AudioDeviceSettingsPanel::hasDeviceThatStopped() const
{
    auto* device = setup.manager->getCurrentAudioDevice();
    return device != nullptr && ! device->isOpen();
}

bool AudioDeviceSettingsPanel::ShownDevice::operator== (const ShownDevice& other) const
{
    // Comparing the device-name lists too means that a device appearing or vanishing counts as a
    // change.
    return running == other.running && sampleRate == other.sampleRate && bufferSize == other.bufferSize
        && sampleRates == other.sampleRates && bufferSizes == other.bufferSizes
        && inputDevices == other.inputDevices && outputDevices == other.outputDevices
        && inputChannels == other.inputChannels && outputChannels == other.outputChannels;
}

AudioDeviceSettingsPanel::ShownDevice AudioDeviceSettingsPanel::describeDevice()
{
    ShownDevice state;
    state.inputDevices = type.getDeviceNames (true);
    state.outputDevices = type.getDeviceNames (false);

    // Without a running device only the name lists are filled and the rest keep their defaults, so
    // two stopped states with the same names compare equal.
    if (auto* device = getRunningDevice())
    {
        state.running = true;
        state.sampleRate = device->getCurrentSampleRate();
        state.bufferSize = device->getCurrentBufferSizeSamples();
        state.sampleRates = device->getAvailableSampleRates();
        state.bufferSizes = device->getAvailableBufferSizes();
        state.inputChannels = device->getInputChannelNames();
        state.outputChannels = device->getOutputChannelNames();
    }

    return state;
}

void AudioDeviceSettingsPanel::followDevice()
{
    // A device that stopped on its own may come back (a JACK server started
    // again): the list shows it as soon as it is there to be chosen.
    if (hasDeviceThatStopped())
        type.scanForDevices();

    // Rebuilding only on a difference leaves the controls untouched while nothing has changed.
    if (describeDevice() != shown)
        updateAllControls();
}

void AudioDeviceSettingsPanel::updateAllControls()
{
    // The snapshot is taken first, so that followDevice compares against what these controls were
    // built from.
    shown = describeDevice();

    updateOutputsComboBox();
    updateInputsComboBox();

    if (auto* device = getRunningDevice())
    {
        // Channel lists and the rate and buffer boxes exist only while a device runs.
        updateChannelList (ChannelSelectorListBox::Kind::output);
        updateChannelList (ChannelSelectorListBox::Kind::input);
        updateSampleRateComboBox (*device);
        updateBufferSizeComboBox (*device);
    }
    else
    {
        removeDeviceDependentControls();
    }

    // Sends a look-and-feel change to this panel and its children, including those just created.
    sendLookAndFeelChange();
    resized();

    // The panel's height becomes the lowest child's bottom plus 4; for example, children ending at
    // 296 give 300.
    int lowest = 0;
    for (auto* child : getChildren())
        lowest = juce::jmax (lowest, child->getBottom());

    setFloatBounds (getFloatBounds().withHeight ((float) lowest + 4.0f));
}

void AudioDeviceSettingsPanel::removeDeviceDependentControls()
{
    inputChanLabel.reset();
    outputChanLabel.reset();
    sampleRateLabel.reset();
    bufferSizeLabel.reset();
    inputChannelList.reset();
    outputChannelList.reset();
    sampleRateBox.reset();
    bufferSizeBox.reset();

    // The device boxes stay, showing the none entry, so a stopped device can be chosen again.
    if (outputDeviceBox != nullptr)
        outputDeviceBox->setSelectedId (noneItemId, juce::dontSendNotification);
    if (inputDeviceBox != nullptr)
        inputDeviceBox->setSelectedId (noneItemId, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::updateChannelList (ChannelSelectorListBox::Kind kind)
{
    const auto isInput = kind == ChannelSelectorListBox::Kind::input;
    auto* device = getRunningDevice();
    // Needs a running device, because getRunningDevice's result is used without a check;
    // updateAllControls calls this only in its running branch.
    const auto names = isInput ? device->getInputChannelNames() : device->getOutputChannelNames();
    const auto minimum = isInput ? setup.minNumInputChannels : setup.minNumOutputChannels;
    const auto maximum = isInput ? setup.maxNumInputChannels : setup.maxNumOutputChannels;

    auto& list = isInput ? inputChannelList : outputChannelList;
    auto& label = isInput ? inputChanLabel : outputChanLabel;

    // A list appears only when channels may be chosen at all and the device has more channels than
    // the minimum; for example, a minimum of 2 on a stereo device gives no list, as there is no
    // choice.
    if (maximum > 0 && minimum < names.size())
    {
        // The list is made once and only refreshed afterwards.
        if (list == nullptr)
        {
            list = std::make_unique<ChannelSelectorListBox> (setup, kind);
            addAndMakeVisible (*list);
            label = makeLabel (isInput ? "Input channels:" : "Output channels:");
        }

        list->refresh();
    }
    else
    {
        label.reset();
        list.reset();
    }
}

void AudioDeviceSettingsPanel::fillDeviceBox (juce::ComboBox& box, bool inputs)
{
    box.clear (juce::dontSendNotification);

    const auto names = type.getDeviceNames (inputs);
    // Device i gets id i + 1, since ComboBox ids must be nonzero; the none entry goes last and
    // starts selected until selectCurrentDevice runs.
    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);

    box.addItem (noneItemText(), noneItemId);
    box.setSelectedId (noneItemId, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::selectCurrentDevice (juce::ComboBox& box, bool inputs)
{
    const auto index = type.getIndexOfDevice (getRunningDevice(), inputs);
    // A negative index selects the none entry; otherwise index 2, for example, selects id 3.
    box.setSelectedId (index < 0 ? noneItemId : index + 1, juce::dontSendNotification);

    // The test button is enabled only while the output box shows a running device.
    if (! inputs && testButton != nullptr)
        testButton->setEnabled (index >= 0);
}

void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    // A type without separate inputs and outputs gets this box even with no output channels, since
    // the one box then chooses the device for both directions.
    if (setup.maxNumOutputChannels > 0 || ! type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceBox == nullptr)
        {
            outputDeviceBox = std::make_unique<juce::ComboBox>();
            outputDeviceBox->onChange = [this] { updateConfig (Change::output); };
            addAndMakeVisible (*outputDeviceBox);
            outputDeviceLabel = makeLabel (type.hasSeparateInputsAndOutputs() ? "Output:" : "Device:");

            // The test tone needs output channels, so no test button is made without them.
            if (setup.maxNumOutputChannels > 0)
            {
                testButton = std::make_unique<juce::TextButton> (TRANS ("T E S T"), TRANS ("Plays a test tone"));
                testButton->onClick = [this] { setup.manager->playTestSound(); };
                addAndMakeVisible (*testButton);
            }
        }

        fillDeviceBox (*outputDeviceBox, false);
    }

    if (outputDeviceBox != nullptr)
        selectCurrentDevice (*outputDeviceBox, false);
}

void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    if (setup.maxNumInputChannels > 0 && inputDeviceBox == nullptr)
    {
        inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (*setup.manager);
        addAndMakeVisible (*inputLevelMeter);
    }

    // Only types with separate inputs get an input box; the others choose their input with the
    // output box.
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceBox == nullptr)
        {
            inputDeviceBox = std::make_unique<juce::ComboBox>();
            inputDeviceBox->onChange = [this] { updateConfig (Change::input); };
            addAndMakeVisible (*inputDeviceBox);
            inputDeviceLabel = makeLabel ("Input:");
        }

        fillDeviceBox (*inputDeviceBox, true);
    }

    if (inputDeviceBox != nullptr)
        selectCurrentDevice (*inputDeviceBox, true);
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice& device)
{
    if (sampleRateBox == nullptr)
    {
        sampleRateBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*sampleRateBox);
        sampleRateLabel = makeLabel ("Sample rate:");
    }
    else
    {
        sampleRateBox->clear();
        // The handler is removed while the box is refilled and set again at the end, once the
        // current rate is shown.
        sampleRateBox->onChange = nullptr;
    }

    for (auto rate : device.getAvailableSampleRates())
    {
        // Rates are rounded to whole hertz, and the rounded value is also the item id; for
        // example, 44100.0 becomes id 44100, which updateConfig writes back as the sample rate.
        const auto rounded = juce::roundToInt (rate);
        sampleRateBox->addItem (juce::String (rounded) + " Hz", rounded);
    }

    // setText shows the current rate by its label, matching the item with the same text.
    sampleRateBox->setText (juce::String (juce::roundToInt (device.getCurrentSampleRate())) + " Hz",
                            juce::dontSendNotification);
    sampleRateBox->onChange = [this] { updateConfig (Change::sampleRate); };
}

juce::String AudioDeviceSettingsPanel::bufferSizeText (int samples, double sampleRate)
{
    // For example, 256 samples at 48000 Hz gives "256 samples (5.3 ms)".
    return juce::String (samples) + " samples (" + juce::String ((double) samples * 1000.0 / sampleRate, 1) + " ms)";
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice& device)
{
    if (bufferSizeBox == nullptr)
    {
        bufferSizeBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*bufferSizeBox);
        bufferSizeLabel = makeLabel ("Audio buffer size:");
    }
    else
    {
        bufferSizeBox->clear();
        bufferSizeBox->onChange = nullptr;
    }

    auto rate = device.getCurrentSampleRate();
    // A device reporting no rate uses 48000 for the millisecond figures only.
    if (rate <= 0.0)
        rate = 48000.0;

    for (auto size : device.getAvailableBufferSizes())
        bufferSizeBox->addItem (bufferSizeText (size, rate), size);

    bufferSizeBox->setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeBox->onChange = [this] { updateConfig (Change::bufferSize); };
}

void AudioDeviceSettingsPanel::updateConfig (Change change)
{
    // Starts from the manager's current setup, so each branch changes only its own fields.
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (change == Change::output || change == Change::input)
    {
        // A device that stopped on its own is still the manager's current one,
        // and choosing it again would change nothing for the manager. Its boxes
        // show no device: only the box the user chose from names a device; the
        // other direction keeps the device it had. The device is closed and the
        // devices listed anew, so that choosing it once opens it again.
        const auto reopening = hasDeviceThatStopped();
        const auto previous = config;

        if (outputDeviceBox != nullptr && (! reopening || change == Change::output))
            config.outputDeviceName = outputDeviceBox->getSelectedId() < 0 ? juce::String() : outputDeviceBox->getText();
        if (inputDeviceBox != nullptr && (! reopening || change == Change::input))
            config.inputDeviceName = inputDeviceBox->getSelectedId() < 0 ? juce::String() : inputDeviceBox->getText();
        // With one shared box, the input device follows the output choice.
        if (! type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // The same device opened again keeps the channels it had.
        const auto sameDevice = reopening && config.inputDeviceName == previous.inputDeviceName
                                          && config.outputDeviceName == previous.outputDeviceName;

        // A different device drops the earlier channel choice for the direction changed and takes
        // the defaults.
        if (! sameDevice)
        {
            if (change == Change::input)
                config.useDefaultInputChannels = true;
            else
                config.useDefaultOutputChannels = true;
        }

        if (reopening)
        {
            setup.manager->closeAudioDevice();
            type.scanForDevices();
        }

        error = setup.manager->setAudioDeviceSetup (config, true);

        if (reopening)
        {
            // The manager sees the same setup as before and announces nothing:
            // this panel and everyone else who follows the manager look again.
            updateAllControls();
            setup.manager->sendChangeMessage();
        }
        else
        {
            // Only the boxes are reselected here; they show the device that now runs, which is the
            // earlier one if the manager refused the choice.
            if (outputDeviceBox != nullptr)
                selectCurrentDevice (*outputDeviceBox, false);
            if (inputDeviceBox != nullptr)
                selectCurrentDevice (*inputDeviceBox, true);

            resized();
        }
    }
    else if (change == Change::sampleRate && sampleRateBox != nullptr && sampleRateBox->getSelectedId() > 0)
    {
        config.sampleRate = sampleRateBox->getSelectedId();
        error = setup.manager->setAudioDeviceSetup (config, true);
    }
    else if (change == Change::bufferSize && bufferSizeBox != nullptr && bufferSizeBox->getSelectedId() > 0)
    {
        config.bufferSize = bufferSizeBox->getSelectedId();
        error = setup.manager->setAudioDeviceSetup (config, true);
    }

    // A refusal from any branch shows as a warning.
    if (error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                TRANS ("Error when trying to open audio device!"), error);
}

void AudioDeviceSettingsPanel::resized()
{
    // Layout sizes come from the enclosing selector; outside one, nothing is placed.
    auto* selector = findParentComponentOfClass<VontraDeviceSelector>();
    if (selector == nullptr)
        return;

    const auto R = selector->rowHeight, CX = selector->controlX, L = selector->labelFontHeight,
               LW = selector->labelWidth, LX = selector->labelX;
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const auto labelOffset = (R - L) / 2.0f;
    // The meter and test button share the column starting at 78% of the width, leaving 4% to the
    // right; for example, w = 500 gives meterX 390 and 90 of room.
    const auto meterX = x + 0.78f * w;
    const auto sideSpace = w - meterX - 0.04f * w;
    const auto meterHeight = 0.95f * R;
    const auto meterWidth = juce::jmin (sideSpace, 4.5f * meterHeight);
    const auto controlWidth = 0.515f * w;
    const auto testWidth = juce::jmin (sideSpace, 3.8f * R);
    // The rows take 10 row heights in all (four single rows and two lists three rows high) plus
    // five gaps; for example, h = 300 and R = 20 give a gap of 20 and rows at 0, 40, 80, 160, 240
    // and 280.
    const auto gap = (h - 10.0f * R) / 5.0f;

    const float rowTop[] { y,
                           y + R + gap,
                           y + 2.0f * (R + gap),
                           y + 5.0f * R + 3.0f * gap,
                           y + 8.0f * R + 4.0f * gap,
                           y + 9.0f * R + 5.0f * gap };

    auto placeLabel = [&] (std::unique_ptr<juce::Label>& label, float top)
    {
        if (label == nullptr)
            return;
        label->setFont (fonts->get (2).withHeight (L));
        placeTruncated (*label, LX, top + labelOffset, LW, L);
    };

    auto placeBox = [&] (std::unique_ptr<juce::ComboBox>& box, std::unique_ptr<juce::Label>& label, float top)
    {
        if (box != nullptr)
            placeTruncated (*box, CX, top, controlWidth, R);
        placeLabel (label, top);
    };

    auto placeList = [&] (std::unique_ptr<ChannelSelectorListBox>& list, std::unique_ptr<juce::Label>& label, float top)
    {
        if (list != nullptr)
        {
            // The row height is at least 1, so a very small panel still gives the list a usable
            // row.
            list->setRowHeight (juce::jmax (1, (int) R));
            list->cornerSize = R / 2.0f;
            list->setFloatBounds (CX, top, controlWidth, 3.0f * R);
        }
        placeLabel (label, top);
    };

    // The input device and meter share the first row, and the output device and test button share
    // the second.
    placeBox (inputDeviceBox, inputDeviceLabel, rowTop[0]);
    if (inputLevelMeter != nullptr)
        inputLevelMeter->setFloatBounds (meterX, rowTop[0] + (R - meterHeight) / 2.0f, meterWidth, meterHeight);

    placeBox (outputDeviceBox, outputDeviceLabel, rowTop[1]);
    if (testButton != nullptr)
        placeTruncated (*testButton, meterX, rowTop[1], testWidth, R);

    placeList (inputChannelList, inputChanLabel, rowTop[2]);
    placeList (outputChannelList, outputChanLabel, rowTop[3]);
    placeBox (sampleRateBox, sampleRateLabel, rowTop[4]);
    placeBox (bufferSizeBox, bufferSizeLabel, rowTop[5]);
}
