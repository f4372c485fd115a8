#include "MidiKey.h"

namespace
{
    std::uint8_t clampToDataByte (int value) noexcept
    {
        return (std::uint8_t) juce::jlimit (0, 127, value);
    }

    /** Reads a MIDI data byte written in plain decimal, as the program writes it. */
    std::optional<std::uint8_t> parseDataByte (const juce::String& text)
    {
        if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
            return std::nullopt;
        if (text.length() > 1 && text[0] == '0')
            return std::nullopt;

        const auto value = text.getIntValue();
        if (value > 127)
            return std::nullopt;
        return (std::uint8_t) value;
    }
}

MidiKey MidiKey::program (int number) noexcept
{
    return { Kind::programChange, clampToDataByte (number), 0 };
}

MidiKey MidiKey::controller (int number) noexcept
{
    return { Kind::controller, clampToDataByte (number), 0 };
}

MidiKey MidiKey::controllerWithValue (int number, int value) noexcept
{
    return { Kind::controllerWithValue, clampToDataByte (number), clampToDataByte (value) };
}

std::optional<MidiKey> MidiKey::fromMessage (const juce::MidiMessage& message) noexcept
{
    if (message.isProgramChange())
        return program (message.getProgramChangeNumber());

    if (message.isController())
    {
        const auto number = message.getControllerNumber();
        if (number == allSoundOff || number == allNotesOff)
            return std::nullopt;
        return controller (number);
    }

    return std::nullopt;
}

std::optional<MidiKey> MidiKey::fromString (const juce::String& text)
{
    if (text.startsWithChar ('P'))
    {
        if (const auto number = parseDataByte (text.substring (1)))
            return program (*number);
        return std::nullopt;
    }

    if (! text.startsWithChar ('C'))
        return std::nullopt;

    const auto body = text.substring (1);
    const auto separator = body.indexOfChar ('_');
    if (separator < 0)
    {
        if (const auto number = parseDataByte (body))
            return controller (*number);
        return std::nullopt;
    }

    const auto number = parseDataByte (body.substring (0, separator));
    const auto value = parseDataByte (body.substring (separator + 1));
    if (number.has_value() && value.has_value())
        return controllerWithValue (*number, *value);
    return std::nullopt;
}

juce::String MidiKey::toString() const
{
    switch (kind)
    {
        case Kind::programChange:       return "P" + juce::String (number);
        case Kind::controller:          return "C" + juce::String (number);
        case Kind::controllerWithValue: return "C" + juce::String (number) + "_" + juce::String (value);
    }
    return {};
}

MidiKey MidiKey::withoutValue() const noexcept
{
    return kind == Kind::controllerWithValue ? controller (number) : *this;
}
