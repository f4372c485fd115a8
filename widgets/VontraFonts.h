#pragma once

#include <array>
#include <memory>
#include <juce_graphics/juce_graphics.h>

/** The editor's 28 fonts, each made from an embedded typeface. Users copy an
    entry and change only its height, so kerning and underline carry over.

    Build it on the message thread only: typefaces made from memory go through
    FreeType's single-threaded face list. */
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

    const juce::Font& operator[] (int entry) const { return fonts[(size_t) entry]; }
    const juce::Font& get (int entry) const { return fonts[(size_t) entry]; }

    /** A font made from one embedded typeface; the default sans-serif when it is missing. */
    static juce::Font makeEmbeddedFont (const char* resourceName);

private:
    std::array<juce::Font, numFonts> fonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraFonts)
};
