/*
 * Checks MidiKey's text form, the keys it makes from MIDI messages and how keys compare. Texts
 * read by fromString must print back unchanged through toString, and malformed texts give no key.
 * fromMessage yields keys only for program changes and controllers, not for controllers 120 and
 * 123; withoutValue and equality separate plain and valued controller keys.
 */
#include <gtest/gtest.h>

#include "MidiKey.h"

TEST (MidiKeys, TextFormsReadBackToTheSameKey)
{
    struct Case { juce::String text; MidiKey::Kind kind; int number; int value; };
    // "P" is a program, "C" a controller and "C<n>_<v>" a controller with a value; the other kinds
    // carry value 0.
    const Case cases[] = {
        { "P0", MidiKey::Kind::programChange, 0, 0 },
        { "P5", MidiKey::Kind::programChange, 5, 0 },
        { "P127", MidiKey::Kind::programChange, 127, 0 },
        { "C7", MidiKey::Kind::controller, 7, 0 },
        { "C0", MidiKey::Kind::controller, 0, 0 },
        { "C64_127", MidiKey::Kind::controllerWithValue, 64, 127 },
        { "C20_0", MidiKey::Kind::controllerWithValue, 20, 0 },
    };

    for (const auto& c : cases)
    {
        const auto key = MidiKey::fromString (c.text);
        ASSERT_TRUE (key.has_value()) << c.text;
        EXPECT_EQ (key->kind, c.kind) << c.text;
        EXPECT_EQ (key->number, c.number) << c.text;
        EXPECT_EQ (key->value, c.value) << c.text;
        // Printing gives back exactly the text that was read.
        EXPECT_EQ (key->toString(), c.text);
    }
}

TEST (MidiKeys, TextsThatAreNotKeysAreRejected)
{
    // Rejects empty text, lowercase letters, numbers above 127, a leading zero, missing or extra
    // parts, spaces, fractions and signs.
    for (const juce::String text : { "", "---", "P", "C", "X5", "p5", "c7", "P128", "C7_128", "C7_", "C_5", "C07",
                                     "P-1", "C 7", "C7_5_6", "C7x", "P1.5", "C1000" })
        EXPECT_FALSE (MidiKey::fromString (text).has_value()) << text;
}

TEST (MidiKeys, OnlyProgramChangesAndControllersOtherThanAllSoundAndNotesOffHaveKeys)
{
    struct Case { juce::MidiMessage message; juce::String expected; };
    const Case cases[] = {
        { juce::MidiMessage::programChange (1, 5), "P5" },
        { juce::MidiMessage::programChange (16, 0), "P0" },
        { juce::MidiMessage::controllerEvent (1, 7, 64), "C7" },
        { juce::MidiMessage::controllerEvent (10, 64, 127), "C64" },
        { juce::MidiMessage::controllerEvent (1, 119, 0), "C119" },
        { juce::MidiMessage::controllerEvent (1, 121, 0), "C121" },
        { juce::MidiMessage::controllerEvent (1, 120, 0), "" },
        { juce::MidiMessage::controllerEvent (1, 123, 0), "" },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "" },
        { juce::MidiMessage::noteOff (1, 60), "" },
        { juce::MidiMessage::pitchWheel (1, 9000), "" },
        { juce::MidiMessage::channelPressureChange (1, 40), "" },
        { juce::MidiMessage::aftertouchChange (1, 60, 40), "" },
        { juce::MidiMessage::midiClock(), "" },
    };

    for (const auto& c : cases)
    {
        const auto key = MidiKey::fromMessage (c.message);
        // A missing key is compared as the empty string.
        EXPECT_EQ (key.has_value() ? key->toString() : juce::String(), c.expected) << c.message.getDescription();
    }
}

TEST (MidiKeys, ValuedKeysDropTheirValueForTheControllerKey)
{
    // withoutValue turns a valued controller key into the plain one and leaves a program key as it
    // is.
    EXPECT_EQ (MidiKey::controllerWithValue (64, 127).withoutValue(), MidiKey::controller (64));
    EXPECT_EQ (MidiKey::program (3).withoutValue(), MidiKey::program (3));
    EXPECT_NE (MidiKey::controller (3), MidiKey::program (3));
    // A valued key with value 0 still differs from the plain controller key.
    EXPECT_NE (MidiKey::controllerWithValue (3, 0), MidiKey::controller (3));
}
