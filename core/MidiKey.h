#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>

/** A MIDI message reduced to what the MIDI map knows about it: a program change
    ("P5"), a controller alone ("C7") or a controller with its value ("C64_127").
    A plain value type, so the audio thread can build and compare keys without
    touching the heap; the text form is made only on the message thread. */
struct MidiKey
{
    enum class Kind : std::uint8_t { programChange, controller, controllerWithValue };

    Kind kind = Kind::programChange;
    std::uint8_t number = 0;
    std::uint8_t value = 0;

    static constexpr int allSoundOff = 120;
    static constexpr int allNotesOff = 123;

    static MidiKey program (int number) noexcept;
    static MidiKey controller (int number) noexcept;
    static MidiKey controllerWithValue (int number, int value) noexcept;

    /** The key a message is looked up under first ("P" + program or "C" +
        controller), or nothing for messages the map never handles: anything
        but program changes and controllers, and controllers 120 and 123. */
    static std::optional<MidiKey> fromMessage (const juce::MidiMessage& message) noexcept;

    /** Reads the text form. Only the exact forms the program writes are keys:
        decimal numbers 0 to 127 without signs, blanks or leading zeros. */
    static std::optional<MidiKey> fromString (const juce::String& text);

    juce::String toString() const;

    /** The same controller without its value; program keys stay as they are. */
    MidiKey withoutValue() const noexcept;

    /** A number that orders and identifies keys; equal keys give equal codes. */
    std::uint32_t code() const noexcept
    {
        return (std::uint32_t (kind) << 16) | (std::uint32_t (number) << 8) | std::uint32_t (value);
    }

    bool operator== (const MidiKey& other) const noexcept { return code() == other.code(); }
    bool operator!= (const MidiKey& other) const noexcept { return code() != other.code(); }
};
