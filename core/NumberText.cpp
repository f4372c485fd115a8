#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{
    /** The text without surrounding white space, as plain bytes. */
    std::string trimmedBytes (const juce::String& text)
    {
        return text.trim().toStdString();
    }
}

std::optional<double> NumberText::toDouble (const juce::String& text)
{
    const auto bytes = trimmedBytes (text);
    const auto* first = bytes.data();
    const auto* last = first + bytes.size();

    // from_chars takes no leading "+", which JUCE's writer never puts there either.
    double value = 0.0;
    const auto converted = std::from_chars (first, last, value);
    if (converted.ec != std::errc() || converted.ptr != last || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

std::optional<int> NumberText::toInt (const juce::String& text, int minimum, int maximum)
{
    const auto bytes = trimmedBytes (text);
    const auto* first = bytes.data();
    const auto* last = first + bytes.size();

    long long value = 0;
    const auto converted = std::from_chars (first, last, value);
    if (converted.ec != std::errc() || converted.ptr != last || value < minimum || value > maximum)
        return std::nullopt;

    return (int) value;
}

std::optional<double> NumberText::toDouble (const juce::var& value)
{
    if (value.isString())
        return toDouble (value.toString());

    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const auto number = (double) value;
        if (std::isfinite (number))
            return number;
    }

    return std::nullopt;
}
