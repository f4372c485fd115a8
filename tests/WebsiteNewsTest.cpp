#include <gtest/gtest.h>

#include "NewsWorkerRegistry.h"
#include "Processor.h"
#include "WebsiteNews.h"
#include "support/LocalNewsServer.h"

namespace
{
    juce::var parse (const char* json)
    {
        return juce::JSON::parse (juce::String (json));
    }

    constexpr int bound = 15000; // only bounds a hang: every request ends far sooner
}

TEST (NewsChoice, TheFirstNewerScopeDecidesByPriority)
{
    struct Case
    {
        const char* document;
        bool expectItem;
        int version;
        WebsiteNewsType type;
    };

    const Case cases[] = {
        // The product's own news decides alone, even when it is only about this very version.
        { R"({"Kestrovan":{"version":4,"pluginVersion":"0.9.5"},"group_DorvoSeries":{"version":9},"Global":{"version":9}})",
          false, 0, {} },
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
}

TEST (NewsDownload, OnlyAGoodDocumentGivesAResult)
{
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());

    const auto good = WebsiteNews::downloadDocument (WebsiteNews (server.addressFor ("good")).getNewsUrl());
    ASSERT_TRUE (good.has_value());
    EXPECT_EQ ((int) (*good)["Global"]["version"], 9);

    for (const auto* mode : { "error-page", "not-found-json", "malformed", "array", "huge", "redirect", "stall",
                              "drip", "missing" })
    {
        SCOPED_TRACE (mode);
        const auto url = WebsiteNews (server.addressFor (mode)).getNewsUrl();
        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (WebsiteNews::downloadDocument (url).has_value());
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) bound);
    }

    // A JSON error body parses, but is no news document: no versions, no item.
    const auto errorBody = WebsiteNews::downloadDocument (WebsiteNews (server.addressFor ("error-json")).getNewsUrl());
    ASSERT_TRUE (errorBody.has_value());
    EXPECT_FALSE (WebsiteNews::readVersions (*errorBody).has_value());
    EXPECT_FALSE (WebsiteNews::chooseNewsItem (*errorBody, 0, 0, 0).has_value());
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
    WebsiteNews news (server.addressFor ("good"));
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
    for (const auto* mode : { "stall", "error-json", "error-page" })
    {
        SCOPED_TRACE (mode);
        WebsiteNews news (server.addressFor (mode));
        news.fetchInitialNewsAsync();
        EXPECT_FALSE (news.takeInitialVersions (bound).has_value());

        WebsiteNews later (server.addressFor (mode));
        later.fetchNewsAsync (0, 0, 0);
        EXPECT_FALSE (later.takeNewsInfo (bound).has_value());
    }
}

TEST (NewsWorker, ProcessorsDeletedWhileTheServerStallsLeaveWorkersThatEndOnTheirOwn)
{
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());
    setenv ("KESTROVAN_NEWS_SERVER", server.addressFor ("stall").toRawUTF8(), 1);

    for (int i = 0; i < 20; ++i)
        Processor processor;

    unsetenv ("KESTROVAN_NEWS_SERVER");
    EXPECT_GT (NewsWorkerRegistry::getInstance().getNumRunning(), 0);
    EXPECT_TRUE (NewsWorkerRegistry::getInstance().waitUntilIdle (NewsWorkerRegistry::shutdownWaitMs));
}
