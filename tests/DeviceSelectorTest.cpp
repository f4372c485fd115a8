#include <gtest/gtest.h>

#include "AudioDeviceSettingsPanel.h"
#include "ChannelSelectorListBox.h"
#include "MidiInputSelectorComponentListBox.h"
#include "VontraDeviceSelector.h"
#include "VontraStandaloneLookAndFeel.h"
#include "WidgetTestSupport.h"

using namespace WidgetTestSupport;

namespace
{
    /** A device with a chosen number of channels, rates and buffer sizes. */
    struct ConfigurableDevice : juce::AudioIODevice
    {
        ConfigurableDevice (const juce::String& deviceName, const juce::String& deviceTypeName, int inputs, int outputs, double rate)
            : juce::AudioIODevice (deviceName, deviceTypeName), numInputs (inputs), numOutputs (outputs), sampleRate (rate) {}

        static juce::StringArray channelNames (const juce::String& prefix, int count)
        {
            juce::StringArray names;
            for (int i = 1; i <= count; ++i)
                names.add (prefix + " " + juce::String (i));
            return names;
        }

        juce::StringArray getOutputChannelNames() override { return channelNames ("Out", numOutputs); }
        juce::StringArray getInputChannelNames() override { return channelNames ("In", numInputs); }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 128, 256, 512 }; }
        int getDefaultBufferSize() override { return 512; }

        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int size) override
        {
            activeInputs = ins;
            activeOutputs = outs;
            if (rate > 0.0)
                sampleRate = rate;
            if (size > 0)
                bufferSize = size;
            opened = true;
            return {};
        }

        void close() override { opened = false; }
        bool isOpen() override { return opened; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return false; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return bufferSize; }
        double getCurrentSampleRate() override { return sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

        int numInputs, numOutputs;
        double sampleRate;
        int bufferSize = 512;
        bool opened = false;
        juce::BigInteger activeInputs, activeOutputs;
    };

    /** A device type with one device, either one device for both directions
        or separate input and output devices. */
    struct ConfigurableDeviceType : juce::AudioIODeviceType
    {
        ConfigurableDeviceType (const juce::String& name, bool separate, int inputs = 2, int outputs = 2, double rate = 44100.0)
            : juce::AudioIODeviceType (name), separateInputsAndOutputs (separate),
              numInputs (inputs), numOutputs (outputs), sampleRate (rate) {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool) const override { return { "Box" }; }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override { return separateInputsAndOutputs; }

        juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
        {
            if (output.isEmpty() && input.isEmpty())
                return nullptr;
            return new ConfigurableDevice ("Box", getTypeName(), numInputs, numOutputs, sampleRate);
        }

        bool separateInputsAndOutputs;
        int numInputs, numOutputs;
        double sampleRate;
    };

    /** A device manager offering the given types, with the first one's device open. */
    struct Devices
    {
        explicit Devices (std::vector<std::unique_ptr<juce::AudioIODeviceType>> types)
        {
            for (auto& type : types)
                manager.addAudioDeviceType (std::move (type));

            manager.initialise (8, 2, nullptr, false);
        }

        juce::AudioDeviceManager manager;
    };

    std::vector<std::unique_ptr<juce::AudioIODeviceType>> types (std::unique_ptr<juce::AudioIODeviceType> first,
                                                                  std::unique_ptr<juce::AudioIODeviceType> second = {})
    {
        std::vector<std::unique_ptr<juce::AudioIODeviceType>> list;
        list.push_back (std::move (first));
        if (second != nullptr)
            list.push_back (std::move (second));
        return list;
    }

    /** The selector as the settings window builds and lays it out. */
    struct SelectorInWindow
    {
        SelectorInWindow (juce::AudioDeviceManager& manager, int maxInputs = 2)
            : selector (manager, 0, maxInputs, 0, 2, true, true, false, false)
        {
            window.setLookAndFeel (&lookAndFeel);
            window.setSize (600, 520);
            window.addAndMakeVisible (selector);
            selector.rowHeight = 24.0f;
            selector.labelFontHeight = 15.0f;
            selector.labelWidth = 120.0f;
            selector.rowGap = 12.0f;
            selector.controlX = 150.0f;
            selector.labelX = 24.0f;
            selector.setFloatBounds (0.0f, 40.0f, 600.0f, 460.0f);
        }

        ~SelectorInWindow() { window.setLookAndFeel (nullptr); }

        VontraStandaloneLookAndFeel lookAndFeel;
        juce::Component window;
        VontraDeviceSelector selector;
    };

    juce::Image paintButton (VontraStandaloneLookAndFeel& lookAndFeel, const juce::String& name,
                             bool enabled, bool toggled, bool highlighted = false, bool down = false)
    {
        juce::Image image (juce::Image::ARGB, 120, 30, true);
        juce::Graphics g (image);
        lookAndFeel.drawStandaloneButton (g, 120.0f, 30.0f, name, enabled, highlighted, down, toggled);
        return image;
    }
}

TEST (ChannelSelection, TickingBeyondTheLimitUnticksTheLowestBelowOrElseTheHighest)
{
    struct Case { std::vector<int> ticked; int index, minimum, maximum; std::vector<int> expected; };
    const Case cases[] {
        { { 0, 1 }, 4, 0, 2, { 1, 4 } },      // the lowest lies below the new one
        { { 3, 5 }, 1, 0, 2, { 1, 3 } },      // the new one lies below: the highest goes
        { { 0 }, 0, 0, 2, {} },               // the last one can be unticked with a minimum of 0
        { { 0 }, 0, 1, 2, { 0 } },            // but not below the minimum
        { { 2 }, 6, 0, 2, { 2, 6 } },         // room left: nothing gives way
    };

    for (const auto& c : cases)
    {
        juce::BigInteger mask;
        for (auto bit : c.ticked)
            mask.setBit (bit);

        ChannelSelectorListBox::flipBit (mask, c.index, c.minimum, c.maximum);

        juce::BigInteger expected;
        for (auto bit : c.expected)
            expected.setBit (bit);
        EXPECT_EQ (mask, expected) << "index " << c.index;
    }
}

TEST (DeviceSettingsPanel, BufferSizesShowTheirDurationWithOneDecimal)
{
    EXPECT_EQ (AudioDeviceSettingsPanel::bufferSizeText (512, 44100.0), "512 samples (11.6 ms)");
    EXPECT_EQ (AudioDeviceSettingsPanel::bufferSizeText (128, 48000.0), "128 samples (2.7 ms)");
}

TEST (MidiInputList, ShowsTheLastWordOfEachDeviceName)
{
    EXPECT_EQ (MidiInputSelectorComponentListBox::shownName ("Kestrel USB Keys"), "Keys");
    EXPECT_EQ (MidiInputSelectorComponentListBox::shownName ("Pedalboard"), "Pedalboard");
}

TEST (DeviceSelector, OneDeviceTypeGivesNoTypeBoxAndThePanelStartsAtTheTop)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Devices devices (types (std::make_unique<ConfigurableDeviceType> ("Only", false)));
    SelectorInWindow fixture (devices.manager);

    EXPECT_EQ (fixture.selector.getDeviceTypeBox(), nullptr);
    ASSERT_NE (fixture.selector.getSettingsPanel(), nullptr);
    EXPECT_FLOAT_EQ (fixture.selector.getSettingsPanel()->getFloatBounds().getY(), 0.0f);

    // The MIDI rows hang from the bottom edge: output row at h - G - R, inputs 3 rows above it.
    ASSERT_NE (fixture.selector.getMidiOutputBox(), nullptr);
    EXPECT_EQ (fixture.selector.getMidiOutputBox()->getY(), (int) (460.0f - 12.0f - 24.0f));
    EXPECT_EQ (fixture.selector.getMidiInputList()->getY(), (int) (460.0f - 12.0f - 24.0f - 12.0f - 72.0f));
    EXPECT_EQ (fixture.selector.getMidiOutputBox()->getItemText (0), "<< none >>");
}

TEST (DeviceSelector, TwoDeviceTypesGiveATypeBoxThatSwitchesThePanel)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Devices devices (types (std::make_unique<ConfigurableDeviceType> ("First", false),
                            std::make_unique<ConfigurableDeviceType> ("Second", true)));
    SelectorInWindow fixture (devices.manager);

    auto* typeBox = fixture.selector.getDeviceTypeBox();
    ASSERT_NE (typeBox, nullptr);
    EXPECT_EQ (typeBox->getText(), "First");
    EXPECT_FLOAT_EQ (fixture.selector.getSettingsPanel()->getFloatBounds().getY(), 24.0f + 12.0f);
    EXPECT_EQ (fixture.selector.getSettingsPanel()->getInputDeviceBox(), nullptr);

    typeBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (devices.manager.getCurrentAudioDeviceType(), "Second");
    ASSERT_NE (fixture.selector.getSettingsPanel(), nullptr);
    EXPECT_NE (fixture.selector.getSettingsPanel()->getInputDeviceBox(), nullptr);
}

TEST (DeviceSettingsPanel, ATypeWithoutSeparateInputsShowsTheMeterAloneAboveTheDeviceBox)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Devices devices (types (std::make_unique<ConfigurableDeviceType> ("Joint", false)));
    SelectorInWindow fixture (devices.manager);
    auto* panel = fixture.selector.getSettingsPanel();
    ASSERT_NE (panel, nullptr);

    EXPECT_EQ (panel->getInputDeviceBox(), nullptr);
    ASSERT_NE (panel->getInputLevelMeter(), nullptr);
    ASSERT_NE (panel->getOutputDeviceBox(), nullptr);
    ASSERT_NE (panel->getTestButton(), nullptr);
    EXPECT_LT (panel->getInputLevelMeter()->getY(), panel->getOutputDeviceBox()->getY());
    EXPECT_EQ (panel->getTestButton()->getY(), panel->getOutputDeviceBox()->getY());
    EXPECT_TRUE (panel->getTestButton()->isEnabled());

    bool deviceLabelShown = false;
    for (auto* child : panel->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            deviceLabelShown |= label->getText() == "Device:";
    EXPECT_TRUE (deviceLabelShown);
}

TEST (DeviceSettingsPanel, ChoosingNoOutputClosesTheDeviceAndDisablesTheTestButton)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Devices devices (types (std::make_unique<ConfigurableDeviceType> ("Joint", false)));
    SelectorInWindow fixture (devices.manager);
    auto* panel = fixture.selector.getSettingsPanel();
    ASSERT_NE (devices.manager.getCurrentAudioDevice(), nullptr);
    ASSERT_NE (panel, nullptr);

    panel->getOutputDeviceBox()->setSelectedId (-1, juce::sendNotificationSync);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (devices.manager.getCurrentAudioDevice(), nullptr);
    panel = fixture.selector.getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->getTestButton()->isEnabled());
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    EXPECT_EQ (panel->getBufferSizeBox(), nullptr);
}

TEST (DeviceSettingsPanel, RateAndBufferBoxesFollowAndChangeTheDevice)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Devices devices (types (std::make_unique<ConfigurableDeviceType> ("Joint", false)));
    SelectorInWindow fixture (devices.manager);
    auto* panel = fixture.selector.getSettingsPanel();

    ASSERT_NE (panel->getSampleRateBox(), nullptr);
    EXPECT_EQ (panel->getSampleRateBox()->getText(), "44100 Hz");
    ASSERT_NE (panel->getBufferSizeBox(), nullptr);
    EXPECT_EQ (panel->getBufferSizeBox()->getText(), "512 samples (11.6 ms)");

    panel->getBufferSizeBox()->setSelectedId (128, juce::sendNotificationSync);
    EXPECT_EQ (devices.manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);

    panel = fixture.selector.getSettingsPanel();
    panel->getSampleRateBox()->setSelectedId (48000, juce::sendNotificationSync);
    EXPECT_EQ (devices.manager.getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);
}

TEST (DeviceSettingsPanel, ClickingAChannelTickBoxSwitchesTheChannelAndTheNameOnlySelects)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Devices devices (types (std::make_unique<ConfigurableDeviceType> ("Joint", false, 8, 2)));
    SelectorInWindow fixture (devices.manager, 2);
    auto* list = fixture.selector.getSettingsPanel()->getInputChannelList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getChannelNames().size(), 8);

    auto config = devices.manager.getAudioDeviceSetup();
    config.useDefaultInputChannels = false;
    config.inputChannels.clear();
    config.inputChannels.setRange (0, 2, true);
    devices.manager.setAudioDeviceSetup (config, true);

    auto clickAt = [&] (int row, float x)
    {
        const juce::Point<float> position (x, 1.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), position, leftButton,
                                      juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                      juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                      juce::MouseInputSource::defaultTiltY, list, list, now, position, now, 1, false);
        list->listBoxItemClicked (row, event);
    };

    // Fetch the list again after each change: the panel follows the manager.
    clickAt (4, 200.0f);
    EXPECT_EQ (devices.manager.getAudioDeviceSetup().inputChannels, config.inputChannels) << "the name only selects";

    list = fixture.selector.getSettingsPanel()->getInputChannelList();
    clickAt (4, 2.0f);
    juce::BigInteger expected;
    expected.setBit (1);
    expected.setBit (4);
    EXPECT_EQ (devices.manager.getAudioDeviceSetup().inputChannels, expected);
}

TEST (StandaloneLookAndFeel, MuteReadsMutedInRedWhileOn)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VontraStandaloneLookAndFeel lookAndFeel;
    const auto palette = VontraColors::getSharedInstance();

    const auto on = paintButton (lookAndFeel, "M U T E", true, true);
    EXPECT_TRUE (near (on.getPixelAt (4, 15), palette->get (51), 6));

    const auto off = paintButton (lookAndFeel, "M U T E", true, false);
    EXPECT_EQ (off.getPixelAt (4, 15).getRed(), off.getPixelAt (4, 15).getGreen()) << "grey while off";
}

TEST (StandaloneLookAndFeel, DisabledButtonIsDarkWithGreyText)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VontraStandaloneLookAndFeel lookAndFeel;
    const auto palette = VontraColors::getSharedInstance();

    const auto image = paintButton (lookAndFeel, "T E S T", false, false);
    // The overlay of (55,55,55) at 0.1 lies over the (10,10,10) fill.
    EXPECT_TRUE (near (image.getPixelAt (4, 15), palette->get (36).interpolatedWith (palette->get (1), 0.1f), 3));

    const auto text = countPixels (image, [&] (juce::Colour c) { return near (c, palette->get (12), 8); });
    EXPECT_GT (text, 0);
    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.7f; }), 0);
}

TEST (StandaloneLookAndFeel, LevelMeterFillsItsShareWithAlphaAndTurnsRedAtFullScale)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VontraStandaloneLookAndFeel lookAndFeel;
    const auto palette = VontraColors::getSharedInstance();

    struct Case { float level; int filledUpTo; float alpha; bool red; };
    const Case cases[] { { 0.5f, 50, 1.0f, false }, { 0.1f, 10, 0.3f, false }, { 1.0f, 100, 1.0f, true } };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        lookAndFeel.drawLevelMeter (g, 100, 20, c.level);

        const auto inside = image.getPixelAt (c.filledUpTo / 2, 10);
        const auto expected = c.red ? juce::Colours::firebrick
                                    : palette->get (86).interpolatedWith (palette->get (85), c.alpha);
        EXPECT_TRUE (near (inside, expected, 6)) << "level " << c.level << " got " << inside.toDisplayString (false);

        if (! c.red)
        {
            EXPECT_TRUE (near (image.getPixelAt (c.filledUpTo + 3, 10), palette->get (86), 3)) << "level " << c.level;
        }
    }
}

TEST (DeviceSelector, TheMidiOutputBoxShowsNoneAndKeepsItWhenTheListIsBuiltAgain)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Devices devices (types (std::make_unique<ConfigurableDeviceType> ("Only", false)));
    SelectorInWindow fixture (devices.manager);
    auto* box = fixture.selector.getMidiOutputBox();
    ASSERT_NE (box, nullptr);
    ASSERT_TRUE (devices.manager.getDefaultMidiOutputIdentifier().isEmpty());

    EXPECT_EQ (box->getText(), "<< none >>") << "no output chosen";

    // Chosen by the user, then the list is built again (once a second).
    box->setSelectedId (-1, juce::sendNotificationSync);
    fixture.selector.updateAllControls();
    EXPECT_EQ (box->getText(), "<< none >>");
    EXPECT_EQ (box->getSelectedId(), -1);
    EXPECT_TRUE (devices.manager.getDefaultMidiOutputIdentifier().isEmpty());
}
