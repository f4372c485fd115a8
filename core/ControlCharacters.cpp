#include "ControlCharacters.h"

bool ControlCharacters::isRefused (juce::juce_wchar character) noexcept
{
    const auto c = (juce::uint32) character;

    return c < 0x20                         // C0 controls
        || (c >= 0x7f && c <= 0x9f)         // DEL and the C1 controls
        || (c >= 0x202a && c <= 0x202e)     // bidirectional embeddings and overrides
        || (c >= 0x2066 && c <= 0x2069)     // bidirectional isolates
        || c == 0x2028 || c == 0x2029;      // line and paragraph separators
}

bool ControlCharacters::containsAny (const juce::String& text)
{
    for (auto character : text)
        if (isRefused (character))
            return true;

    return false;
}
