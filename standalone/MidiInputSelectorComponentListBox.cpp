#include "MidiInputSelectorComponentListBox.h"

MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager)
    : deviceManager (manager),
      devices (juce::MidiInput::getAvailableDevices())
{
    setModel (this);
    setOutlineThickness (1);
}

void MidiInputSelectorComponentListBox::setDevices (const juce::Array<juce::MidiDeviceInfo>& newDevices)
{
    devices = newDevices;
}

int MidiInputSelectorComponentListBox::getNumRows()
{
    return devices.size();
}

juce::String MidiInputSelectorComponentListBox::shownName (const juce::String& deviceName)
{
    return deviceName.containsChar (' ') ? deviceName.fromLastOccurrenceOf (" ", false, false) : deviceName;
}

void MidiInputSelectorComponentListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, devices.size()))
        return;

    if (rowIsSelected)
    {
        const auto highlight = findColour (juce::TextEditor::highlightColourId);
        g.fillAll (highlight.withMultipliedAlpha (0.3f));
    }

    const auto& device = devices.getReference (row);
    const auto tickX = (float) getRowHeight();
    const auto tick = 0.75f * (float) height;

    getLookAndFeel().drawTickBox (g, *this, tickX - tick, ((float) height - tick) / 2.0f, tick, tick,
                                  deviceManager.isMidiInputDeviceEnabled (device.identifier), true, true, false);

    const juce::Rectangle<float> nameArea (tickX + 5.0f, 0.0f, (float) width - tickX - 5.0f, (float) height);

    juce::AttributedString name;
    name.append (shownName (device.name), juce::Font (0.5f * nameArea.getHeight()),
                 findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (isEnabled() ? 1.0f : 0.6f));
    name.setJustification (juce::Justification::centredLeft);
    name.setWordWrap (juce::AttributedString::none);

    juce::TextLayout layout;
    layout.createLayout (name, nameArea.getWidth());
    layout.draw (g, nameArea);
}

void MidiInputSelectorComponentListBox::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    selectRow (row);

    // Only the tick box switches the input; the name only selects the row.
    if ((float) event.x < (float) getRowHeight())
        flipEnablement (row);
}

void MidiInputSelectorComponentListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipEnablement (row);
}

void MidiInputSelectorComponentListBox::returnKeyPressed (int row)
{
    flipEnablement (row);
}

void MidiInputSelectorComponentListBox::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, devices.size()))
        return;

    const auto identifier = devices.getReference (row).identifier;
    deviceManager.setMidiInputDeviceEnabled (identifier, ! deviceManager.isMidiInputDeviceEnabled (identifier));
}
