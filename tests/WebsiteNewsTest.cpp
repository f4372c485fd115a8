#include <gtest/gtest.h>

#include "JsonGuard.h"
#include "NewsWorkerRegistry.h"
#include "Processor.h"
#include "WebsiteNews.h"
#include "support/LocalNewsServer.h"

#include <future>
#include <vector>

namespace
{
    juce::var parse (const juce::String& json)
    {
        return juce::JSON::parse (json);
    }

    constexpr int bound = 15000; // only bounds a hang: every request ends far sooner
}

TEST (NewsChoice, TheFirstNewerScopeDecidesByPriority)
{
    struct Case
    {
        juce::String document;
        bool expectItem;
        int version;
        WebsiteNewsType type;
    };

    const Case cases[] = {
        // The product's own news decides alone, even when it is only about this very version.
        { R"({"Kestrovan":{"version":4,"pluginVersion":")" JucePlugin_VersionString
          R"("},"group_DorvoSeries":{"version":9},"Global":{"version":9}})", false, 0, {} },
        { R"({"Kestrovan":{"version":4,"pluginVersion":"1.0.0","text":"t"}})", true, 4, WebsiteNewsType::updateAvailable },
        { R"({"Kestrovan":{"version":4}})", true, 4, WebsiteNewsType::updateAvailable },
        { R"({"Kestrovan":{"version":3},"group_DorvoSeries":{"version":5},"Global":{"version":9}})",
          true, 5, WebsiteNewsType::seriesNews },
        { R"({"Kestrovan":{"version":3},"group_DorvoSeries":{"version":3},"Global":{"version":9}})",
          true, 9, WebsiteNewsType::globalNews },
        { R"({"Global":{"version":"6"}})", true, 6, WebsiteNewsType::globalNews },
        { R"({"Kestrovan":{"text":"no version"},"group_DorvoSeries":{},"Global":{"text":"x"}})", false, 0, {} },
        { R"({"Kestrovan":{"version":3},"group_DorvoSeries":{"version":3},"Global":{"version":3}})", false, 0, {} },
        { R"({"Other":{"version":99}})", false, 0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        const auto item = WebsiteNews::chooseNewsItem (parse (c.document), 3, 3, 3);
        ASSERT_EQ (item.has_value(), c.expectItem);
        if (c.expectItem)
        {
            EXPECT_EQ (item->version, c.version);
            EXPECT_EQ (item->type, c.type);
        }
    }
}

TEST (NewsChoice, ItemCarriesTextAndOnlySafeLinks)
{
    struct Case { const char* url; bool kept; };
    const Case cases[] = {
        { "https://vontra.example/news", true },
        { "http://vontra.example/news", false },
        { "https://vontra.example/a b", false },
        { "https://vontra.example/\"$(reboot)\"", false },
        { "https://vontra.example/`id`", false },
        { "https://vontra.example/$HOME", false },
        { "file:///etc/passwd", false },
        { "https://", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        auto document = parse (R"({"Global":{"version":9,"text":"Winter sale"}})");
        document["Global"].getDynamicObject()->setProperty ("url", c.url);

        const auto item = WebsiteNews::chooseNewsItem (document, 3, 3, 3);
        ASSERT_TRUE (item.has_value());
        EXPECT_EQ (item->text, "Winter sale");
        EXPECT_EQ (item->url, c.kept ? juce::String (c.url) : juce::String());
    }
}

TEST (NewsVersions, FirstRunVersionsComeOnlyFromANewsDocument)
{
    const auto versions = WebsiteNews::readVersions (parse (R"({"Kestrovan":{"version":4},"Global":{"version":"9"}})"));
    ASSERT_TRUE (versions.has_value());
    EXPECT_EQ (versions->productVersion, 4);
    EXPECT_EQ (versions->seriesVersion, 0);
    EXPECT_EQ (versions->globalVersion, 9);

    EXPECT_FALSE (WebsiteNews::readVersions (parse (R"({"error":"Permission denied"})")).has_value());
    EXPECT_FALSE (WebsiteNews::readVersions (parse ("[1,2]")).has_value());
}

TEST (NewsAddress, OnlyHttpsOrALocalServerIsAsked)
{
    EXPECT_EQ (WebsiteNews ("https://news.vontra.example").getNewsUrl().toString (false),
               "https://news.vontra.example/News.json");
    EXPECT_EQ (WebsiteNews ("http://127.0.0.1:8000/x/").getNewsUrl().toString (false),
               "http://127.0.0.1:8000/x/News.json");
    EXPECT_TRUE (WebsiteNews ("http://news.vontra.example").getNewsUrl().isEmpty());
    EXPECT_TRUE (WebsiteNews ("").getNewsUrl().isEmpty());

    // What counts is the host the request really goes to; user information
    // (which JUCE reads as the host, and curl skips) is refused outright.
    const juce::String refused[] = {
        "http://127.0.0.1:x@192.0.2.2:8080", "http://localhost:8000@192.0.2.2", "http://127.0.0.1@192.0.2.2",
        "http://user@127.0.0.1:8000", "http://user:secret@localhost", "https://user:secret@news.vontra.example",
        "http://127.0.0.1.example", "http://192.0.2.2/127.0.0.1", "ftp://127.0.0.1", "127.0.0.1:8000", "http://",
    };
    for (const auto& address : refused)
        EXPECT_TRUE (WebsiteNews (address).getNewsUrl().isEmpty()) << address;

    for (const juce::String address : { "http://localhost:8000", "http://127.0.0.1:8000", "https://news.vontra.example:8443/a" })
        EXPECT_FALSE (WebsiteNews (address).getNewsUrl().isEmpty()) << address;
}

TEST (NewsDownload, OnlyAGoodDocumentGivesAResultAndEveryRequestEndsByItsDeadline)
{
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());

    const auto good = WebsiteNews::downloadDocument (WebsiteNews (server.addressFor ("good")).getNewsUrl());
    ASSERT_TRUE (good.has_value());
    EXPECT_EQ ((int) (*good)["Global"]["version"], 9);

    // Side by side, each with a short deadline: the stalling servers keep sending
    // just fast enough that only the request's own deadline ends them.
    constexpr int deadlineMs = 1500, latenessMs = 1000;
    struct Outcome { bool gotDocument; juce::uint32 elapsedMs; };
    std::vector<std::pair<juce::String, std::future<Outcome>>> requests;

    for (const auto* mode : { "error-page", "not-found-json", "malformed", "array", "huge", "redirect", "deep",
                              "huge-version", "silent", "stall", "slow-headers", "drip", "missing" })
    {
        const auto url = WebsiteNews (server.addressFor (mode)).getNewsUrl();
        requests.emplace_back (mode, std::async (std::launch::async, [url]
        {
            const auto start = juce::Time::getMillisecondCounter();
            const auto document = WebsiteNews::downloadDocument (url, deadlineMs);
            return Outcome { document.has_value(), juce::Time::getMillisecondCounter() - start };
        }));
    }

    for (auto& [mode, request] : requests)
    {
        SCOPED_TRACE (mode);
        const auto outcome = request.get();
        EXPECT_FALSE (outcome.gotDocument);
        EXPECT_LE (outcome.elapsedMs, (juce::uint32) (deadlineMs + latenessMs));
    }

    // A JSON error body parses, but is no news document: no versions, no item.
    // (Read from the body the test server sends: a request to it is abandoned,
    // as the product must, when the busy test server sends nothing for a second.)
    const std::string errorReply = R"({"error": "Permission denied"})";
    const auto errorBody = WebsiteNews::parseReply (errorReply.data(), errorReply.size());
    ASSERT_TRUE (errorBody.has_value());
    EXPECT_FALSE (WebsiteNews::readVersions (*errorBody).has_value());
    EXPECT_FALSE (WebsiteNews::chooseNewsItem (*errorBody, 0, 0, 0).has_value());
}

TEST (NewsReply, OnlyStrictShallowJsonWithModestNumbersReachesTheParser)
{
    const auto nested = [] (int depth)
    {
        return "{\"Global\":" + juce::String::repeatedString ("[", depth - 1)
               + juce::String::repeatedString ("]", depth - 1) + "}";
    };

    struct Case { std::string reply; bool accepted; };
    const Case cases[] = {
        { R"({"Global":{"version":9,"text":"Winter sale"}})", true },
        { nested (WebsiteNews::maximumNesting).toStdString(), true },
        { nested (WebsiteNews::maximumNesting + 1).toStdString(), false },
        { "{\"Global\":" + std::string (56000, '['), false },
        { R"({"Global":{"version":1.5e3,"n":-0,"m":9007199254740992,"o":[true,false,null]}})", true },
        { R"({"Global":{"version":1e308}})", false },
        { R"({"Global":{"version":1e999}})", false },
        { R"({"Global":{"version":-1e16}})", false },
        { R"({"Global":{"version":99999999999999999999}})", false },
        { R"({"Global":{"version":1e-99999999999}})", false },
        // Short enough, and harmless as values, but JUCE adds up the exponent's
        // digits in an int and the whole-number digits in a 64-bit integer.
        { R"({"Global":{"version":0e30999999999999999999998}})", false },
        { R"({"Global":{"version":0e00000}})", false },
        { R"({"Global":{"version":1234567890123456789012345e-43}})", false },
        { R"({"Global":{"version":1234567890123456789.5e-20}})", false },
        { R"({"Global":{"version":123456789012345678e-3}})", true },
        { R"({"Global":{"version":25E+0001}})", true },
        { R"({"Global":{"version":0.00000000000000000000000000000001}})", false },
        { R"({"Global":{"version":01}})", false },
        { R"({"Global":{"version":.5}})", false },
        { R"({"Global":{"version":+5}})", false },
        { R"({"Global":{"text":"caf\u00e9 \ud83c\udfb8 \/ \" \\ \b\f\n\r\t"}})", true },
        { "{\"Global\":{\"text\":\"caf\xc3\xa9 \xf0\x9f\x8e\xb8\"}}", true },
        { R"({"Global":{"text":"\u0000"}})", false },
        { R"({"Global":{"text":"\ud800"}})", false },
        { R"({"Global":{"text":"\udc00\ud800"}})", false },
        { R"({"Global":{"text":"\x41"}})", false },
        { std::string ("{\"Global\":{\"text\":\"a\0b\"}}", 22), false },
        { "{\"Global\":{\"text\":\"a\nb\"}}", false },
        { "{\"Global\":{\"text\":\"\xff\"}}", false },
        { "{\"Global\":{\"text\":\"\xc0\xaf\"}}", false },         // overlong "/"
        { "{\"Global\":{\"text\":\"\xed\xa0\x80\"}}", false },     // a surrogate
        { "{\"Global\":{\"text\":\"\xf4\x90\x80\x80\"}}", false }, // above U+10FFFF
        { "{\"Global\":{\"text\":\"\xe2\x82", false },              // cut inside a character
        { "\xef\xbb\xbf{\"Global\":{}}", false },
        { R"({'Global':{}})", false },
        { R"({"Global":{},})", false },
        { R"({"Global":{}} trailing)", false },
        { R"({"Global" {}})", false },
        { R"("Global")", false },
        { "", false },
        { "   ", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply.substr (0, 80));
        EXPECT_EQ (JsonGuard::check (c.reply.data(), c.reply.size(), WebsiteNews::maximumNesting).wasOk(), c.accepted);

        const auto document = WebsiteNews::parseReply (c.reply.data(), c.reply.size());
        EXPECT_EQ (document.has_value(), c.accepted);
    }
}

// A reply that reached JUCE's recursive parser nested deeply would overflow a
// host thread's stack at once; the check refuses it on a small one.
TEST (NewsReply, DeepNestingOfEveryKindIsRefusedOnASmallStack)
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
                               repeat ("[", 60000) + repeat ("]", 4000),
                               "{\"Global\":" + repeat ("[{\"v\":", 9000) })
    {
        SCOPED_TRACE (reply.substr (0, 24));
        Reply thread (reply);
        ASSERT_TRUE (thread.startThread());
        ASSERT_TRUE (thread.waitForThreadToExit (10000));
        EXPECT_FALSE (thread.parsed.load());
    }
}

TEST (NewsReply, VersionsBeyondTheIntRangeCountAsMissing)
{
    // Numbers JUCE would convert to int with undefined behaviour, as the JSON parser gives them.
    const auto document = parse (R"({"Kestrovan":{"version":"99999999999","pluginVersion":"1.0.0"},)"
                                 R"("group_DorvoSeries":{"version":-3e9},"Global":{"version":3e9}})");

    const auto versions = WebsiteNews::readVersions (document);
    ASSERT_TRUE (versions.has_value());
    EXPECT_EQ (versions->productVersion, 0);
    EXPECT_EQ (versions->seriesVersion, 0);
    EXPECT_EQ (versions->globalVersion, 0);

    EXPECT_FALSE (WebsiteNews::chooseNewsItem (document, 3, 3, 3).has_value());

    // Whole numbers in range still count, however they are written.
    const auto inRange = parse (R"({"Kestrovan":{"version":" 2147483647"},"group_DorvoSeries":{"version":"-2147483648"},)"
                                R"("Global":{"version":7.9}})");
    const auto readBack = WebsiteNews::readVersions (inRange);
    ASSERT_TRUE (readBack.has_value());
    EXPECT_EQ (readBack->productVersion, 2147483647);
    EXPECT_EQ (readBack->seriesVersion, -2147483647 - 1);
    EXPECT_EQ (readBack->globalVersion, 7);
}

TEST (NewsWorker, FirstRunFetchDeliversTheCurrentVersions)
{
    LocalNewsServer server;
    WebsiteNews news (server.addressFor ("good"));
    news.checkForNews(); // the test HOME has no stored versions: first run

    EXPECT_FALSE (news.takeNewsInfo (bound).has_value());
    const auto versions = news.takeInitialVersions (bound);
    ASSERT_TRUE (versions.has_value());
    EXPECT_EQ (versions->productVersion, 4);
    EXPECT_EQ (versions->seriesVersion, 5);
    EXPECT_EQ (versions->globalVersion, 9);
    EXPECT_FALSE (news.takeInitialVersions (bound).has_value()) << "a result is taken once";
}

TEST (NewsWorker, AResultNotReadyInTimeStaysForALaterTake)
{
    LocalNewsServer server;
    // The reply comes late, so that the first look surely comes before it,
    // however busy the machine.
    WebsiteNews news (server.addressFor ("late"));
    news.fetchNewsAsync (3, 3, 3);

    // Waiting 0 ms never waits; the result stays until somebody takes it.
    news.takeNewsInfo (0);
    ASSERT_TRUE (NewsWorkerRegistry::getInstance().waitUntilIdle (bound));

    const auto item = news.takeNewsInfo (0);
    ASSERT_TRUE (item.has_value());
    EXPECT_EQ (item->type, WebsiteNewsType::updateAvailable);
    EXPECT_EQ (item->version, 4);
    EXPECT_FALSE (news.takeNewsInfo (bound).has_value());
}

TEST (NewsWorker, AnUnreachableServerGivesNothingOnEitherPath)
{
    LocalNewsServer server;
    std::vector<std::unique_ptr<WebsiteNews>> firstRuns, laterRuns;
    const juce::StringArray modes { "stall", "error-json", "error-page", "deep" };

    for (const auto& mode : modes)
    {
        firstRuns.push_back (std::make_unique<WebsiteNews> (server.addressFor (mode)));
        firstRuns.back()->fetchInitialNewsAsync();
        laterRuns.push_back (std::make_unique<WebsiteNews> (server.addressFor (mode)));
        laterRuns.back()->fetchNewsAsync (0, 0, 0);
    }

    for (int i = 0; i < modes.size(); ++i)
    {
        SCOPED_TRACE (modes[i]);
        EXPECT_FALSE (firstRuns[(size_t) i]->takeInitialVersions (bound).has_value());
        EXPECT_FALSE (laterRuns[(size_t) i]->takeNewsInfo (bound).has_value());
    }
}

TEST (NewsWorker, ProcessorsDeletedWhileTheServerStallsLeaveWorkersThatEndByTheirDeadline)
{
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());
    setenv ("KESTROVAN_NEWS_SERVER", server.addressFor ("stall").toRawUTF8(), 1);

    for (int i = 0; i < 20; ++i)
        Processor processor;

    unsetenv ("KESTROVAN_NEWS_SERVER");
    EXPECT_GT (NewsWorkerRegistry::getInstance().getNumRunning(), 0);
    EXPECT_TRUE (NewsWorkerRegistry::getInstance().waitUntilIdle (WebsiteNews::requestTimeoutMs + 1500));
}

TEST (NewsWorker, AWorkerStillRunningWhenItsRegistryIsGoneWritesOnlyWhatItOwns)
{
    auto workDone = std::make_shared<std::atomic<bool>> (false);

    {
        NewsWorkerRegistry registry (50);
        registry.start ([workDone]
        {
            juce::Thread::sleep (300);
            workDone->store (true);
        });
    } // waits 50 ms, then leaves the worker running

    // The worker now ends and records that it has: into memory it shares, not the
    // registry's (AddressSanitizer reports a write into freed memory otherwise).
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) bound;
    while (! workDone->load() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (10);
    EXPECT_TRUE (workDone->load());
    juce::Thread::sleep (100);
}
