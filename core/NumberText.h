#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Numbers read from text that comes from outside (host states, presets,
    settings files). JUCE's own conversions (String::getDoubleValue,
    getIntValue, XmlElement::getIntAttribute) accumulate exponents and digits
    in ints without an overflow check, which is undefined behaviour for a text
    such as "1e9999999999" or "-2147483648". These read with std::from_chars,
    which reports what does not fit instead. */
class NumberText
{
public:
    /** The text as a finite double (white space around it allowed); nothing
        for text that is no number, does not fit, or is not finite. */
    static std::optional<double> toDouble (const juce::String& text);

    /** The text as an int in [minimum, maximum] (white space around it
        allowed); nothing otherwise. */
    static std::optional<int> toInt (const juce::String& text, int minimum, int maximum);

    /** A var from a parsed document as a finite double: numbers as they are,
        text through toDouble; nothing for anything else. */
    static std::optional<double> toDouble (const juce::var& value);

private:
    NumberText() = delete;
};
