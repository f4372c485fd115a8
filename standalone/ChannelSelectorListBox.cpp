#include "ChannelSelectorListBox.h"

ChannelSelectorListBox::ChannelSelectorListBox (const AudioDeviceSetupDetails& details, Kind listKind)
    : setup (details), kind (listKind)
{
    setModel (this);
    setOutlineThickness (1);
}

void ChannelSelectorListBox::refresh()
{
    channelNames.clear();

    if (auto* device = setup.manager->getCurrentAudioDevice())
        channelNames = kind == Kind::input ? device->getInputChannelNames() : device->getOutputChannelNames();

    updateContent();
    repaint();
}

int ChannelSelectorListBox::getNumRows()
{
    return channelNames.size();
}

bool ChannelSelectorListBox::isChannelEnabled (int row) const
{
    const auto config = setup.manager->getAudioDeviceSetup();
    return (kind == Kind::input ? config.inputChannels : config.outputChannels)[row];
}

void ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, channelNames.size()))
        return;

    const auto tickX = (float) getRowHeight();
    const auto tick = 0.75f * (float) height;
    getLookAndFeel().drawTickBox (g, *this, tickX - tick, ((float) height - tick) / 2.0f, tick, tick,
                                  isChannelEnabled (row), true, true, false);

    g.setColour (findColour (juce::ListBox::textColourId, true));
    g.setFont (fonts->get (2).withHeight (0.5f * (float) height));
    g.drawText (channelNames[row],
                (int) (tickX + 0.3f * tick), (int) (0.25f * (float) height),
                (int) ((float) width - tick - tickX - 0.3f * tick), (int) (0.5f * (float) height),
                juce::Justification::centredLeft, true);
}

void ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    selectRow (row);

    if ((float) event.x < (float) getRowHeight())
        flipChannel (row);
}

void ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipChannel (row);
}

void ChannelSelectorListBox::returnKeyPressed (int row)
{
    flipChannel (row);
}

void ChannelSelectorListBox::flipBit (juce::BigInteger& mask, int index, int minimum, int maximum)
{
    const auto active = mask.countNumberOfSetBits();

    if (mask[index])
    {
        if (active > minimum)
            mask.setBit (index, false);
        return;
    }

    if (active >= maximum)
    {
        const auto lowest = mask.findNextSetBit (0);
        mask.setBit (index > lowest ? lowest : mask.getHighestBit(), false);
    }

    mask.setBit (index, true);
}

void ChannelSelectorListBox::flipChannel (int row)
{
    if (! juce::isPositiveAndBelow (row, channelNames.size()))
        return;

    auto config = setup.manager->getAudioDeviceSetup();

    if (kind == Kind::input)
    {
        config.useDefaultInputChannels = false;
        flipBit (config.inputChannels, row, setup.minNumInputChannels, setup.maxNumInputChannels);
    }
    else
    {
        config.useDefaultOutputChannels = false;
        flipBit (config.outputChannels, row, setup.minNumOutputChannels, setup.maxNumOutputChannels);
    }

    // A channel change the device refuses is not worth an alert: the ticks show the result.
    setup.manager->setAudioDeviceSetup (config, true);
}
