/*
 * Runs each named fuzz target over its committed corpus and then over 1000 inputs that
 * SeededMutator derives from that corpus. corpusOf reads the seeds for a target and
 * FuzzTargets::create builds the target. run returns an empty string when an input is handled, and
 * a description of the problem otherwise. The mutator draws every choice from one juce::Random
 * seeded with mutatorSeed, so the same corpus read in the same order gives the same inputs, and a
 * failure's input number and base 64 text point at one input. A second test checks that the
 * targets FuzzTargets names are exactly the ones instantiated here.
 */
#include <gtest/gtest.h>

#include "support/FuzzTargets.h"

#include <chrono>

namespace
{
    /** A short, repeatable stand-in for the long libFuzzer runs of tools/fuzz:
        each input is a seed from the committed corpus changed in one to four
        places, by a generator with a fixed seed. */
    class SeededMutator
    {
    public:
        // Takes the seeds by value and moves them in; every later choice of seed and of change
        // comes from the one generator.
        SeededMutator (std::vector<juce::MemoryBlock> seedsToUse, juce::int64 seed)
            : seeds (std::move (seedsToUse)), random (seed) {}

        juce::MemoryBlock next()
        {
            // Copies a uniformly picked seed, so the corpus itself is never changed; seeds must
            // not be empty, which the test asserts before building a mutator.
            auto input = seeds[(size_t) random.nextInt ((int) seeds.size())];
            // Between one and four changes, since nextInt (4) gives 0 to 3.
            const auto changes = 1 + random.nextInt (4);
            for (int i = 0; i < changes; ++i)
                change (input);
            return input;
        }

    private:
        void change (juce::MemoryBlock& input)
        {
            // The position is drawn once and shared by whichever change is picked; for an empty
            // input it is 0, which only the insert, truncate and splice cases use.
            const auto size = (int) input.getSize();
            const auto position = size > 0 ? random.nextInt (size) : 0;

            switch (random.nextInt (7))
            {
                case 0: // flip a bit
                    if (size > 0)
                        input[position] = (char) (input[position] ^ (1 << random.nextInt (8)));
                    break;

                case 1: // a byte that means something to a parser, or none at all
                    if (size > 0)
                        input[position] = specialBytes[(size_t) random.nextInt ((int) std::strlen (specialBytes) + 1)];
                    break;

                case 2: // a piece of syntax
                {
                    const auto* token = tokens[(size_t) random.nextInt ((int) std::size (tokens))];
                    // Inserts at position, which is 0 for an empty input; strlen sets the length,
                    // so the terminator is never inserted.
                    input.insert (token, std::strlen (token), (size_t) position);
                    break;
                }

                case 3: // cut a piece out
                    if (size > 0)
                        input.removeSection ((size_t) position, (size_t) random.nextInt (juce::jmin (64, size - position) + 1));
                    break;

                case 4: // repeat a piece, which nests what it holds
                    if (size > 0)
                    {
                        // Takes 1 to jmin (32, size - position) bytes from position and copies
                        // them out first, so the inserts never read bytes they have already moved.
                        const auto length = 1 + random.nextInt (juce::jmin (32, size - position));
                        const juce::MemoryBlock piece (input.begin() + position, (size_t) length);
                        // Inserts the piece 1 to 40 times at the same position, each copy landing
                        // before the last: "<a>" copied 3 times turns "<a>x" into "<a><a><a><a>x",
                        // three levels deeper.
                        for (int copies = 1 + random.nextInt (40); --copies >= 0;)
                            input.insert (piece.getData(), piece.getSize(), (size_t) position);
                    }
                    break;

                case 5: // end early
                    // Truncates at position; an empty input stays empty.
                    input.setSize ((size_t) position);
                    break;

                default: // the start of one seed with the end of another
                {
                    const auto& other = seeds[(size_t) random.nextInt ((int) seeds.size())];
                    // A start inside the other seed, or 0 when that seed is empty, in which case
                    // the append adds nothing.
                    const auto from = other.getSize() > 0 ? (size_t) random.nextInt ((int) other.getSize()) : 0;
                    // Keeps the input's bytes before position, then appends the other seed from
                    // 'from' to its end.
                    input.setSize ((size_t) position);
                    input.append (other.begin() + from, other.getSize() - from);
                    break;
                }
            }
        }

        static constexpr const char* specialBytes = "<>/?!=\"'&;#x-[]\x00\xff\xc3\xe2\x80\x9f\t\n ";
        static constexpr const char* tokens[] = {
            "<a>", "</a>", "<a/>", "<?", "?>", "<?xml version=\"1.0\"?>", "<!--", "-->", "<![CDATA[", "]]>",
            "<!DOCTYPE a [<!ENTITY e \"x\">]>", "&amp;", "&#x", "&#0;", "&e;", " b=\"", "\"", "=", "<PARAM id=\"cab-mix\" value=\"",
            "\xef\xbb\xbf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xbc",
            // JSON, for the news reply
            "{\"a\":", "[[[[", "\\u", "\\ud800", "\\u0000", "1e308", "99999999999999999999", "\"version\":", "true",
            // File names, for the folder listing
            "/", ".xml", "\xc0\x80", "\xe0\x80\xaf", ".kestrovan-abcdefghijkl.saving", "~", "\xef\xbf\xbe",
        };

        std::vector<juce::MemoryBlock> seeds;
        juce::Random random;
    };

    std::vector<juce::MemoryBlock> corpusOf (const juce::String& target)
    {
        std::vector<juce::MemoryBlock> seeds;
        // Every file directly inside tools/fuzz/corpus/<target> under the source folder the build
        // defines; subfolders are not searched.
        const auto folder = juce::File (KESTROVAN_SOURCE_DIR).getChildFile ("tools/fuzz/corpus").getChildFile (target);
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        {
            juce::MemoryBlock content;
            file.loadFileAsData (content);
            seeds.push_back (content);
        }
        return seeds;
    }

    // Mutated inputs per target, run after all of its seeds; the printed timing shows what they
    // cost.
    constexpr int inputsPerTarget = 1000;
    // Fixed so the inputs repeat from run to run; changing it changes every generated input.
    constexpr juce::int64 mutatorSeed = 20260521;
}

// The same targets that tools/fuzz/run-fuzzers.sh runs for hours, each for a
// fixed number of inputs; a failure prints the input (base 64) to reproduce it.
class FuzzHarness : public ::testing::TestWithParam<const char*> {};

TEST_P (FuzzHarness, TakesItsCorpusAndMutatedInputs)
{
    const juce::String name (GetParam());
    auto seeds = corpusOf (name);
    // Without seeds the mutator would have nothing to draw from, so an empty corpus stops the test
    // here.
    ASSERT_FALSE (seeds.empty()) << "no corpus for " << name;

    auto target = FuzzTargets::create (name);
    ASSERT_NE (target, nullptr);

    for (const auto& seed : seeds)
        EXPECT_EQ (target->run (seed.getData(), seed.getSize()), juce::String()) << "seed " << seed.toBase64Encoding();

    SeededMutator mutator (seeds, mutatorSeed);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < inputsPerTarget; ++i)
    {
        const auto input = mutator.next();
        const auto problem = target->run (input.getData(), input.getSize());
        // ASSERT stops at the first failing mutated input and prints its index and bytes.
        ASSERT_EQ (problem, juce::String()) << "input " << i << ": " << input.toBase64Encoding();
    }

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("%s: %d inputs in %.1f s\n", name.toRawUTF8(), inputsPerTarget, seconds);
}

INSTANTIATE_TEST_SUITE_P (Targets, FuzzHarness,
                          ::testing::Values ("state-blob", "preset-file", "midi-map", "settings-file", "standalone-settings",
                                             "news-reply", "folder-listing", "vst3-state", "vst3-midi"),
                          [] (const ::testing::TestParamInfo<const char*>& parameter) { return juce::String (parameter.param).removeCharacters ("-").toStdString(); });

TEST (FuzzHarnessTargets, AreAllRunInTheSuite)
{
    // Same names in the same order as the instantiation above, so a target added to FuzzTargets
    // fails here until it is also listed there.
    EXPECT_EQ (FuzzTargets::names(),
               juce::StringArray ({ "state-blob", "preset-file", "midi-map", "settings-file", "standalone-settings",
                                    "news-reply", "folder-listing", "vst3-state", "vst3-midi" }));
}
