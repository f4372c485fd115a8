#include <gtest/gtest.h>

#include "WebsiteNews.h"
#include "support/SeededMutator.h"

#include <mutex>

// A short, fixed fuzzing run of the news reply check on every test run; the
// long runs are tools/fuzz/fuzz-news-reply.sh (same loop, more inputs, other
// seeds, under AddressSanitizer and UndefinedBehaviourSanitizer).
namespace
{
    const std::vector<std::string> jsonTokens {
        "[", "]", "{", "}", ",", ":", "\"", "\\", "\\u", "\\ud800", "\\u0000", "{\"a\":", "[[[[", "\"version\":",
        "1e308", "-1e999", "99999999999999999999", "0.", "-", "true", "nul", "\xff", "\xf0\x9f", "\xc0\xaf",
        "\xed\xa0\x80", std::string (1, '\0'), "\n", " ", "\"Global\":{\"version\":", "\"Kestrovan\":", "'",
    };

    /** Runs the inputs on a thread with a small stack, as a host may give its
        threads: a reply that reached JUCE's recursive parser nested deeply would
        overflow it at once. */
    class FuzzThread : public juce::Thread
    {
    public:
        FuzzThread (SeededMutator& mutatorToUse, int numRuns, juce::File artifactsFolder)
            : juce::Thread ("news reply fuzz", 256 * 1024), mutator (mutatorToUse), runs (numRuns),
              artifacts (std::move (artifactsFolder))
        {
        }

        void run() override
        {
            for (int i = 0; i < runs && ! threadShouldExit(); ++i)
            {
                auto input = mutator.next();
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    current = input;
                }

                // A long run keeps the input on disk, so that a crash leaves it behind.
                if (artifacts != juce::File())
                    artifacts.getChildFile ("current-input").replaceWithData (input.data(), input.size());

                const auto start = juce::Time::getMillisecondCounter();
                checkReply (input);
                if (juce::Time::getMillisecondCounter() - start > slowInputMs)
                    addProblem ("slow input " + juce::String (i), input);

                ++done;
            }
        }

        std::string currentInput()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return current;
        }

        std::vector<std::pair<juce::String, std::string>> problems;
        std::atomic<int> done { 0 }, accepted { 0 };
        static constexpr juce::uint32 slowInputMs = 2000;

    private:
        void checkReply (const std::string& input)
        {
            const auto document = WebsiteNews::parseReply (input.data(), input.size());
            if (! document.has_value())
                return;
            ++accepted;

            if (depthOf (*document) > WebsiteNews::maximumNesting)
                addProblem ("a reply nested deeper than the limit was parsed", input);

            for (const auto stored : { 0, 3, -2147483647 - 1, 2147483647 })
                juce::ignoreUnused (WebsiteNews::chooseNewsItem (*document, stored, stored, stored));
            juce::ignoreUnused (WebsiteNews::readVersions (*document));
        }

        /** Without recursion, so that it cannot overflow the stack itself. */
        static int depthOf (const juce::var& root)
        {
            int deepest = 0;
            std::vector<std::pair<juce::var, int>> pending { { root, 1 } };
            while (! pending.empty())
            {
                auto [value, depth] = pending.back();
                pending.pop_back();

                if (auto* array = value.getArray())
                {
                    deepest = juce::jmax (deepest, depth);
                    for (const auto& element : *array)
                        pending.emplace_back (element, depth + 1);
                }
                else if (auto* object = value.getDynamicObject())
                {
                    deepest = juce::jmax (deepest, depth);
                    for (const auto& property : object->getProperties())
                        pending.emplace_back (property.value, depth + 1);
                }
            }
            return deepest;
        }

        void addProblem (const juce::String& what, const std::string& input)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            problems.emplace_back (what, input);
        }

        SeededMutator& mutator;
        const int runs;
        const juce::File artifacts;
        std::mutex mutex;
        std::string current;
    };

    juce::File keepInput (const juce::String& name, const std::string& input)
    {
        const auto file = juce::File (KESTROVAN_BINARY_DIR).getChildFile ("fuzz").getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (input.data(), input.size());
        return file;
    }
}

TEST (NewsReplyFuzz, MutatedRepliesNeverCrashHangOrReachTheParserUnchecked)
{
    const auto runs = SeededMutator::countFromEnvironment ("KESTROVAN_FUZZ_RUNS", 20000);
    const auto seed = SeededMutator::seedFromEnvironment ("KESTROVAN_FUZZ_SEED", 20261214);
    const auto artifactsPath = juce::SystemStats::getEnvironmentVariable ("KESTROVAN_FUZZ_ARTIFACTS", {});
    const auto artifacts = artifactsPath.isNotEmpty() ? juce::File (artifactsPath) : juce::File();
    if (artifacts != juce::File())
        artifacts.createDirectory();

    auto corpus = SeededMutator::readCorpus (KESTROVAN_SOURCE_DIR "/tests/data/fuzz/news-reply");
    ASSERT_FALSE (corpus.empty());

    SeededMutator mutator (std::move (corpus), jsonTokens, seed);
    FuzzThread fuzz (mutator, runs, artifacts);
    ASSERT_TRUE (fuzz.startThread());

    const auto budgetMs = juce::jmax (60000, runs * 20);
    if (! fuzz.waitForThreadToExit (budgetMs))
    {
        const auto kept = keepInput ("news-reply-hang-" + juce::String (seed), fuzz.currentInput());
        ADD_FAILURE() << "seed " << seed << ": no end after " << fuzz.done.load() << " inputs; the input is in "
                      << kept.getFullPathName();
        std::fflush (nullptr);
        std::_Exit (1); // a thread that does not end cannot be stopped
    }

    EXPECT_EQ (fuzz.done.load(), runs) << "seed " << seed;
    EXPECT_GT (fuzz.accepted.load(), 0) << "no input reached the parser: the corpus no longer fits the check";
    for (size_t i = 0; i < fuzz.problems.size(); ++i)
    {
        const auto& [what, input] = fuzz.problems[i];
        const auto kept = keepInput ("news-reply-" + juce::String (seed) + "-" + juce::String ((int) i), input);
        ADD_FAILURE() << "seed " << seed << ": " << what << "; the input is in " << kept.getFullPathName();
    }
}

TEST (NewsReplyFuzz, DeepNestingOfEveryKindIsRefusedOnASmallStack)
{
    struct Reply : juce::Thread
    {
        explicit Reply (std::string textToParse) : juce::Thread ("news reply", 256 * 1024), text (std::move (textToParse)) {}
        void run() override { parsed = WebsiteNews::parseReply (text.data(), text.size()).has_value(); }
        std::string text;
        std::atomic<bool> parsed { true };
    };

    const auto repeat = [] (const std::string& token, int count)
    {
        std::string run;
        for (int i = 0; i < count; ++i)
            run += token;
        return run;
    };

    for (const auto& reply : { "{\"Global\":" + repeat ("[", 56000),
                               "{\"Global\":" + repeat ("{\"a\":", 12000),
                               repeat ("[", 60000) + repeat ("]", 60000).substr (0, 4000),
                               "{\"Global\":" + repeat ("[{\"v\":", 9000) })
    {
        SCOPED_TRACE (reply.substr (0, 24));
        Reply thread (reply);
        ASSERT_TRUE (thread.startThread());
        ASSERT_TRUE (thread.waitForThreadToExit (10000));
        EXPECT_FALSE (thread.parsed.load());
    }
}
