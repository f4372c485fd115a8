#include <gtest/gtest.h>

#include "ControlCharacters.h"
#include "PresetFileName.h"
#include "WebsiteNews.h"

TEST (ControlCharacters, AreRefusedInPresetNamesAndNewsLinksAlike)
{
    struct Case
    {
        juce::juce_wchar character;
        bool refused;
    };

    const Case cases[] = {
        { 0x00, true }, { 0x09, true }, { 0x0a, true }, { 0x1f, true }, { 0x7f, true },
        { 0x80, true }, { 0x85, true }, { 0x9b, true }, { 0x9f, true },                    // C1 controls
        { 0x202a, true }, { 0x202b, true }, { 0x202c, true }, { 0x202d, true }, { 0x202e, true },
        { 0x2066, true }, { 0x2067, true }, { 0x2068, true }, { 0x2069, true },             // direction
        { 0x2028, true }, { 0x2029, true },                                                  // separators
        { 'a', false }, { 0xa0, false }, { 0xe4, false }, { 0x200e, false }, { 0x2070, false }, { 0x266b, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.character));
        EXPECT_EQ (ControlCharacters::isRefused (c.character), c.refused);

        // Embedded in a name and in an address that are otherwise fine.
        const auto character = c.character == 0 ? juce::String() : juce::String::charToString (c.character);
        if (c.character == 0)
            continue;

        EXPECT_EQ (PresetFileName::validate ("Lead" + character + "Tone").failed(), c.refused);
        EXPECT_EQ (WebsiteNews::isSafeLink ("https://example.com/news" + character + "gnp.exe"), ! c.refused);
    }
}
