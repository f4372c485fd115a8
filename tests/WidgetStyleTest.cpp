#include <gtest/gtest.h>
#include <thread>

#include "Colors.h"
#include "Fonts.h"
#include "VontraColors.h"
#include "VontraFonts.h"

TEST (SharedStyle, AllColoursMatchThePalette)
{
    // (red green blue) of entries 0 to 182.
    static const int palette[183][3] = {
        { 15, 15, 15 }, { 55, 55, 55 }, { 30, 30, 30 }, { 15, 15, 15 }, { 55, 55, 55 }, { 30, 30, 30 },  // 0
        { 240, 240, 240 }, { 200, 200, 200 }, { 220, 220, 220 }, { 255, 255, 255 }, { 220, 220, 220 }, { 180, 180, 180 },  // 6
        { 150, 150, 150 }, { 70, 70, 70 }, { 200, 200, 200 }, { 255, 255, 255 }, { 220, 220, 220 }, { 180, 180, 180 },  // 12
        { 150, 150, 150 }, { 70, 70, 70 }, { 200, 200, 200 }, { 0, 0, 0 }, { 30, 30, 30 }, { 70, 70, 70 },  // 18
        { 100, 100, 100 }, { 180, 180, 180 }, { 50, 50, 50 }, { 200, 200, 200 }, { 180, 180, 180 }, { 200, 200, 200 },  // 24
        { 180, 180, 180 }, { 50, 50, 50 }, { 70, 70, 70 }, { 70, 70, 70 }, { 50, 50, 50 }, { 40, 40, 40 },  // 30
        { 10, 10, 10 }, { 70, 70, 70 }, { 50, 50, 50 }, { 40, 40, 40 }, { 10, 10, 10 }, { 185, 185, 185 },  // 36
        { 200, 200, 200 }, { 210, 210, 210 }, { 240, 240, 240 }, { 211, 47, 47 }, { 96, 173, 94 }, { 211, 47, 47 },  // 42
        { 96, 173, 94 }, { 183, 28, 28 }, { 46, 125, 50 }, { 80, 0, 0 }, { 140, 0, 0 }, { 200, 0, 0 },  // 48
        { 80, 0, 0 }, { 140, 0, 0 }, { 200, 0, 0 }, { 220, 0, 0 }, { 170, 0, 0 }, { 120, 0, 0 },  // 54
        { 25, 25, 25 }, { 25, 25, 25 }, { 230, 230, 230 }, { 85, 85, 85 }, { 100, 100, 100 }, { 85, 85, 85 },  // 60
        { 100, 100, 100 }, { 170, 170, 170 }, { 150, 150, 150 }, { 80, 80, 80 }, { 70, 70, 70 }, { 55, 55, 55 },  // 66
        { 55, 55, 55 }, { 80, 80, 80 }, { 70, 70, 70 }, { 55, 55, 55 }, { 55, 55, 55 }, { 175, 175, 175 },  // 72
        { 185, 185, 185 }, { 200, 200, 200 }, { 200, 200, 200 }, { 200, 200, 200 }, { 200, 200, 200 }, { 55, 55, 55 },  // 78
        { 220, 220, 220 }, { 220, 220, 220 }, { 40, 40, 40 }, { 220, 220, 220 }, { 220, 220, 220 }, { 40, 40, 40 },  // 84
        { 35, 35, 35 }, { 35, 35, 35 }, { 210, 210, 210 }, { 220, 20, 60 }, { 130, 130, 130 }, { 200, 200, 200 },  // 90
        { 70, 70, 70 }, { 180, 180, 180 }, { 200, 200, 200 }, { 70, 70, 70 }, { 180, 180, 180 }, { 50, 50, 50 },  // 96
        { 180, 180, 180 }, { 70, 70, 70 }, { 76, 175, 80 }, { 238, 255, 65 }, { 255, 235, 59 }, { 255, 213, 79 },  // 102
        { 255, 111, 0 }, { 211, 47, 47 }, { 10, 10, 10 }, { 17, 17, 17 }, { 58, 58, 58 }, { 51, 51, 51 },  // 108
        { 40, 40, 40 }, { 30, 30, 30 }, { 55, 55, 55 }, { 235, 235, 235 }, { 145, 145, 145 }, { 75, 75, 75 },  // 114
        { 125, 125, 125 }, { 55, 55, 55 }, { 45, 45, 45 }, { 75, 75, 75 }, { 15, 15, 15 }, { 255, 255, 255 },  // 120
        { 240, 240, 240 }, { 215, 215, 215 }, { 255, 255, 255 }, { 235, 235, 235 }, { 125, 125, 125 }, { 210, 210, 210 },  // 126
        { 60, 60, 60 }, { 55, 55, 55 }, { 200, 200, 200 }, { 18, 18, 18 }, { 255, 255, 255 }, { 250, 250, 250 },  // 132
        { 210, 210, 210 }, { 120, 120, 120 }, { 250, 250, 250 }, { 250, 250, 250 }, { 200, 200, 200 }, { 120, 120, 120 },  // 138
        { 45, 45, 45 }, { 35, 35, 35 }, { 30, 30, 30 }, { 20, 20, 20 }, { 255, 255, 255 }, { 150, 150, 150 },  // 144
        { 170, 170, 170 }, { 200, 200, 200 }, { 120, 120, 120 }, { 55, 55, 55 }, { 35, 35, 35 }, { 25, 25, 25 },  // 150
        { 20, 20, 20 }, { 115, 115, 115 }, { 95, 95, 95 }, { 70, 70, 70 }, { 45, 45, 45 }, { 46, 125, 50 },  // 156
        { 183, 28, 28 }, { 40, 40, 40 }, { 30, 30, 30 }, { 20, 20, 20 }, { 245, 245, 245 }, { 210, 210, 210 },  // 162
        { 120, 120, 120 }, { 235, 235, 235 }, { 210, 210, 210 }, { 170, 170, 170 }, { 100, 100, 100 }, { 235, 235, 235 },  // 168
        { 210, 210, 210 }, { 170, 170, 170 }, { 100, 100, 100 }, { 200, 200, 200 }, { 200, 200, 200 }, { 55, 55, 55 },  // 174
        { 220, 20, 60 }, { 220, 20, 60 }, { 178, 34, 34 },  // 180
    };

    VontraColors colours;
    for (int entry = 0; entry < VontraColors::numColours; ++entry)
    {
        const auto colour = colours[entry];
        EXPECT_TRUE (colour.isOpaque()) << entry;
        EXPECT_EQ (colour.getRed(), palette[entry][0]) << "entry " << entry;
        EXPECT_EQ (colour.getGreen(), palette[entry][1]) << "entry " << entry;
        EXPECT_EQ (colour.getBlue(), palette[entry][2]) << "entry " << entry;
    }

    // The roles the widgets draw with.
    EXPECT_EQ (colours[9], juce::Colour (255, 255, 255));
    EXPECT_EQ (colours[93], juce::Colour (220, 20, 60));
    EXPECT_EQ (colours[116], juce::Colour (55, 55, 55));
    EXPECT_EQ (colours[123], juce::Colour (75, 75, 75));
    EXPECT_EQ (colours[139], juce::Colour (120, 120, 120));
}

TEST (SharedStyle, FontMapNamesEachEntrysTypefaceAndAdjustment)
{
    struct Row { int entry; const char* resource; float kerning; bool underlined; };
    const Row rows[] = {
        { 0, "Vontra_Font_Bold_ttf", 0.0f, false }, { 1, "Vontra_Font_Medium_ttf", 0.0f, false },
        { 2, "Vontra_Font_Light_ttf", 0.0f, false }, { 3, "Vontra_Font_Bold_ttf", 0.05f, false },
        { 4, "Vontra_Font_Bold_ttf", 0.1f, false }, { 5, "Vontra_Font_Bold_ttf", 0.2f, false },
        { 6, "Vontra_Font_Medium_ttf", 0.05f, false }, { 7, "Vontra_Font_Medium_ttf", 0.1f, false },
        { 8, "Vontra_Font_Medium_ttf", 0.2f, false }, { 9, "Vontra_Font_Light_ttf", 0.01f, false },
        { 10, "Vontra_Font_Light_ttf", 0.05f, false }, { 11, "Vontra_Font_Light_ttf", 0.1f, false },
        { 12, "Vontra_Font_Light_ttf", 0.2f, false }, { 13, "LatoBold_ttf", 0.0f, false },
        { 14, "LatoRegular_ttf", 0.0f, false }, { 15, "LatoLight_ttf", 0.0f, false },
        { 16, "LatoLight_ttf", 0.0f, true }, { 17, "MontserratSemiBold_ttf", 0.0f, false },
        { 18, "MontserratMedium_ttf", 0.0f, false }, { 19, "MontserratRegular_ttf", 0.0f, false },
        { 20, "MontserratLight_ttf", 0.0f, false }, { 21, "RobotoBold_ttf", 0.0f, false },
        { 22, "RobotoMedium_ttf", 0.0f, false }, { 23, "RobotoRegular_ttf", 0.0f, false },
        { 24, "RobotoLight_ttf", 0.0f, false }, { 25, "MontserratRegular_ttf", 0.0f, false },
        { 26, "MontserratMedium_ttf", 0.0f, false }, { 27, "MontserratSemiBold_ttf", 0.0f, false },
    };

    const auto fonts = VontraFonts::getSharedInstance();
    const auto& recipes = VontraFonts::getRecipes();
    for (const auto& row : rows)
    {
        EXPECT_STREQ (recipes[(size_t) row.entry].resourceName, row.resource) << row.entry;
        EXPECT_FLOAT_EQ ((*fonts)[row.entry].getExtraKerningFactor(), row.kerning) << row.entry;
        EXPECT_EQ ((*fonts)[row.entry].isUnderlined(), row.underlined) << row.entry;
        // A copy at another height keeps the entry's adjustments.
        const auto resized = (*fonts)[row.entry].withHeight (31.0f);
        EXPECT_FLOAT_EQ (resized.getExtraKerningFactor(), row.kerning) << row.entry;
        EXPECT_EQ (resized.isUnderlined(), row.underlined) << row.entry;
    }
}

TEST (SharedStyle, KernedEntriesSetWiderTextAndCopiesRenderLikeTheirOriginals)
{
    const auto fonts = VontraFonts::getSharedInstance();
    const auto width = [&] (int entry) { return (*fonts)[entry].withHeight (20.0f).getStringWidthFloat ("KESTROVAN"); };

    for (int entry = 3; entry <= 12; ++entry)
        EXPECT_GT (width (entry), width (entry <= 5 ? 0 : entry <= 8 ? 1 : 2)) << entry;

    EXPECT_FLOAT_EQ (width (25), width (19));
    EXPECT_FLOAT_EQ (width (26), width (18));
    EXPECT_FLOAT_EQ (width (27), width (17));
}

TEST (SharedStyle, ObjectsAreSharedWhileHeldAndRebuiltAfterwards)
{
    auto expectShared = [] (auto get)
    {
        auto first = get();
        auto second = get();
        EXPECT_EQ (first.get(), second.get());
        std::weak_ptr<typename decltype (first)::element_type> watch = first;
        first.reset();
        second.reset();
        EXPECT_TRUE (watch.expired());
        EXPECT_NE (get(), nullptr);
    };

    expectShared ([] { return VontraColors::getSharedInstance(); });
    expectShared ([] { return VontraFonts::getSharedInstance(); });
    expectShared ([] { return Colors::getSharedInstance(); });
    expectShared ([] { return Fonts::getSharedInstance(); });
}

TEST (SharedStyle, ConcurrentCallersGetOneLiveInstance)
{
    auto held = VontraColors::getSharedInstance();
    std::vector<std::shared_ptr<VontraColors>> seen (8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = VontraColors::getSharedInstance(); });
    for (auto& t : threads)
        t.join();
    for (auto& s : seen)
        EXPECT_EQ (s.get(), held.get());
}

TEST (SharedStyle, EachEntryHasItsOwnTypefaceMadeFromItsEmbeddedFont)
{
    testing::internal::CaptureStdout();
    const auto fonts = VontraFonts::getSharedInstance();
    testing::internal::GetCapturedStdout();
    const auto& recipes = VontraFonts::getRecipes();

    int embedded = 0;
    for (size_t a = 0; a < recipes.size(); ++a)
    {
        const auto* typefaceA = (*fonts)[(int) a].getTypefacePtr().get();
        if (typefaceA == nullptr || (*fonts)[(int) a].getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
            continue;
        ++embedded;
        for (size_t b = a + 1; b < recipes.size(); ++b)
        {
            const auto* typefaceB = (*fonts)[(int) b].getTypefacePtr().get();
            EXPECT_NE (typefaceA, typefaceB) << a << " and " << b << " share a typeface object";
            const bool sameResource = juce::String (recipes[a].resourceName) == recipes[b].resourceName;
            const bool sameFace = typefaceA->getName() == typefaceB->getName() && typefaceA->getStyle() == typefaceB->getStyle();
            EXPECT_EQ (sameFace, sameResource) << a << " and " << b;
        }
    }
    if (embedded == 0)
        GTEST_SKIP() << "this build embeds no fonts";
    EXPECT_EQ (embedded, VontraFonts::numFonts);
}
