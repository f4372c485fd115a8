#pragma once

#include <juce_core/juce_core.h>

/** Characters that have no place in a name the user gives or an address the
    program opens: they show nothing themselves but end a line, change what the
    terminal or a file list does, or turn the text around so that it reads as
    something else. The C0 and C1 control characters, DEL, the bidirectional
    embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069) and the
    line and paragraph separators (U+2028, U+2029). */
class ControlCharacters
{
public:
    static bool isRefused (juce::juce_wchar character) noexcept;
    static bool containsAny (const juce::String& text);

private:
    ControlCharacters() = delete;
};
