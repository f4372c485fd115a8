/*
 * Holds a fixed table of font recipes and builds each font from its embedded TrueType data on
 * first request, caching it in the mutable arrays so later calls return the same object. A recipe
 * pairs a resource name with an extra kerning factor and an underline flag. Entries 25 to 27
 * repeat earlier recipes but still get their own cached fonts. A missing or unreadable resource
 * yields a default Font.
 */
#include "VontraFonts.h"

#include "EmbeddedImages.h"
#include "SharedObjectHolder.h"

const std::array<VontraFonts::Recipe, VontraFonts::numFonts>& VontraFonts::getRecipes()
{
    // The array is sized by numFonts, so adding a recipe also means raising numFonts. The
    // function-local static builds the table once, on the first call.
    static const std::array<Recipe, numFonts> recipes { {
        { "Vontra_Font_Bold_ttf", 0.0f, false },      // 0
        { "Vontra_Font_Medium_ttf", 0.0f, false },
        { "Vontra_Font_Light_ttf", 0.0f, false },
        { "Vontra_Font_Bold_ttf", 0.05f, false },
        { "Vontra_Font_Bold_ttf", 0.1f, false },
        { "Vontra_Font_Bold_ttf", 0.2f, false },      // 5
        { "Vontra_Font_Medium_ttf", 0.05f, false },
        { "Vontra_Font_Medium_ttf", 0.1f, false },
        { "Vontra_Font_Medium_ttf", 0.2f, false },
        { "Vontra_Font_Light_ttf", 0.01f, false },
        { "Vontra_Font_Light_ttf", 0.05f, false },    // 10
        { "Vontra_Font_Light_ttf", 0.1f, false },
        { "Vontra_Font_Light_ttf", 0.2f, false },
        { "LatoBold_ttf", 0.0f, false },
        { "LatoRegular_ttf", 0.0f, false },
        { "LatoLight_ttf", 0.0f, false },             // 15
        { "LatoLight_ttf", 0.0f, true },
        { "MontserratSemiBold_ttf", 0.0f, false },
        { "MontserratMedium_ttf", 0.0f, false },
        { "MontserratRegular_ttf", 0.0f, false },
        { "MontserratLight_ttf", 0.0f, false },       // 20
        { "RobotoBold_ttf", 0.0f, false },
        { "RobotoMedium_ttf", 0.0f, false },
        { "RobotoRegular_ttf", 0.0f, false },
        { "RobotoLight_ttf", 0.0f, false },
        { "MontserratRegular_ttf", 0.0f, false },     // 25: as 19
        { "MontserratMedium_ttf", 0.0f, false },      // 26: as 18
        { "MontserratSemiBold_ttf", 0.0f, false },    // 27: as 17
    } };
    return recipes;
}

juce::Font VontraFonts::makeEmbeddedFont (const char* resourceName)
{
    const auto [data, size] = findEmbeddedResource (resourceName);
    // If there is no data or the size is not positive, this returns a default Font without trying
    // to make a typeface.
    if (data == nullptr || size <= 0)
        return juce::Font();

    // createSystemTypefaceFor returns null when the data cannot be parsed, and that case falls
    // through to the default Font.
    if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
        return juce::Font (typeface);

    return juce::Font();
}

VontraFonts::VontraFonts() = default;

const juce::Font& VontraFonts::get (int entry) const
{
    // Precondition: entry lies in 0 to numFonts − 1, because the index is used directly on made,
    // fonts and the recipe table.
    const auto index = (size_t) entry;
    if (made[index])
        return fonts[index];

    // Each entry gets its own typeface object, as the entries are adjusted independently.
    const auto& recipe = getRecipes()[index];
    auto font = makeEmbeddedFont (recipe.resourceName);
    // A zero factor is skipped, so only entries such as 3 (Bold at 0.05) call
    // setExtraKerningFactor.
    if (recipe.extraKerning != 0.0f)
        font.setExtraKerningFactor (recipe.extraKerning);
    // Underline through the flag: restyling would drop the in-memory typeface.
    if (recipe.underlined)
        font.setUnderline (true);
    fonts[index] = font;
    // made is set only after fonts holds the finished font. The returned reference points into the
    // member array, so it lasts as long as this object.
    made[index] = true;
    return fonts[index];
}

std::shared_ptr<VontraFonts> VontraFonts::getSharedInstance()
{
    return SharedObjectHolder<VontraFonts>::get();
}
