#pragma once

#include <memory>
#include "AudioDeviceSetupDetails.h"
#include "VontraFonts.h"
#include "VontraListBox.h"

/** The list of a device's input or output channels with a tick box each.
    Ticking a channel beyond the allowed count unticks another one. */
class ChannelSelectorListBox : public VontraListBox,
                               private juce::ListBoxModel
{
public:
    enum class Kind { input = 0, output = 1 };

    ChannelSelectorListBox (const AudioDeviceSetupDetails&, Kind);

    /** Takes the current device's channel names. */
    void refresh();

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    /** Ticks or unticks channel `index` in `mask`, keeping between minimum and
        maximum channels ticked: when full, the lowest ticked channel gives way
        if it lies below the new one, otherwise the highest. */
    static void flipBit (juce::BigInteger& mask, int index, int minimum, int maximum);

    const juce::StringArray& getChannelNames() const noexcept { return channelNames; }

private:
    void flipChannel (int row);
    bool isChannelEnabled (int row) const;

    AudioDeviceSetupDetails setup;
    Kind kind;
    juce::StringArray channelNames;
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
};
