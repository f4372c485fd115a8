#pragma once

#include <array>
#include <memory>
#include <juce_graphics/juce_graphics.h>

/** The editor's 28 fonts, each made from an embedded typeface. Users copy an
    entry and change only its height, so kerning and underline carry over.

    Each entry's typeface is made when the entry is first asked for: a window
    opens with only the typefaces it draws with. Use it on the message thread
    only: typefaces made from memory go through FreeType's single-threaded face
    list. */
class VontraFonts
{
public:
    static constexpr int numFonts = 28;

    /** How one entry is made: which embedded typeface, and its adjustment. */
    struct Recipe
    {
        const char* resourceName;
        float extraKerning;
        bool underlined;
    };

    static const std::array<Recipe, numFonts>& getRecipes();

    VontraFonts();

    static std::shared_ptr<VontraFonts> getSharedInstance();

    const juce::Font& operator[] (int entry) const { return get (entry); }
    const juce::Font& get (int entry) const;

    /** A font made from one embedded typeface; the default sans-serif when it is missing. */
    static juce::Font makeEmbeddedFont (const char* resourceName);

private:
    mutable std::array<juce::Font, numFonts> fonts;
    mutable std::array<bool, numFonts> made {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraFonts)
};
