#include "FailureMessage.h"

#include <cstring>

juce::String FailureMessage::make (const juce::String& reason, const juce::String& what, const juce::File& file)
{
    const auto because = reason.trim().trimCharactersAtEnd (".");
    return because + ": " + what + " \"" + shortenedPath (file) + "\".";
}

juce::String FailureMessage::systemReason (int errorNumber)
{
    char buffer[256] {};
    // The GNU strerror_r returns the text, which may not be in the buffer.
    return juce::String::fromUTF8 (::strerror_r (errorNumber, buffer, sizeof (buffer)));
}

juce::String FailureMessage::shortenedPath (const juce::File& file, int maximumLength)
{
    const auto path = file.getFullPathName();
    if (path.length() <= maximumLength)
        return path;

    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    const auto kept = juce::jmax (2, maximumLength - ellipsis.length());
    const auto startLength = kept / 3;
    const auto endLength = kept - startLength;
    return path.substring (0, startLength) + ellipsis + path.substring (path.length() - endLength);
}
