#include <gtest/gtest.h>

#include <cstdlib>

#include "EditorTestSupport.h"
#include "WidgetTestSupport.h"
#include "GlobalSettingsManager.h"
#include "SettingsManager.h"
#include "support/FakeDesktopOpener.h"
#include "support/LocalNewsServer.h"
#include "support/TemporaryHome.h"

using namespace EditorTestSupport;

namespace
{
    /** Fresh settings files in a temporary home for the duration of a test. */
    struct FreshSettings
    {
        FreshSettings() { forget(); }
        ~FreshSettings() { forget(); }

        static void forget()
        {
            GlobalSettingsManager::deleteInstance();
            SettingsManager::deleteInstance();
        }

        static void storeVersions (int global, int series, int product)
        {
            GlobalSettingsManager::getInstance()->setIntValue (WebsiteNews::globalSettingsKey, global);
            GlobalSettingsManager::getInstance()->setIntValue (WebsiteNews::seriesSettingsKey, series);
            SettingsManager::getInstance()->setIntValue (WebsiteNews::productSettingsKey, product);
        }

        TemporaryHome home;
    };

    /** Processors built while it lives fetch their news from the local server. */
    struct ScopedNewsServer
    {
        ScopedNewsServer (const LocalNewsServer& server, const juce::String& mode)
        {
            setenv ("KESTROVAN_NEWS_SERVER", server.addressFor (mode).toRawUTF8(), 1);
        }
        ~ScopedNewsServer() { unsetenv ("KESTROVAN_NEWS_SERVER"); }
    };

    /** Runs the message loop until a manager's check is over (500 ms + at most 2 s,
        bounded at 10 s for a busy machine). */
    void waitForTheCheck (const WebsiteNewsManager& manager)
    {
        for (int waited = 0; waited < 10000 && ! manager.hasCheckedForNews(); waited += 10)
            runMessages (10);
        ASSERT_TRUE (manager.hasCheckedForNews());
    }

    /** A processor on the local news server and its product window. */
    struct NewsFixture
    {
        NewsFixture (const LocalNewsServer& server, const juce::String& mode)
            : serverScope (server, mode), fixture (std::make_unique<EditorFixture>())
        {
            fixture->openEditor();
        }

        Editor& editor() { return *fixture->editor; }
        WebsiteNewsPopup& strip() { return editor().newsPopup; }

        void waitForTheCheck() { ::waitForTheCheck (*editor().newsManager); }

        ScopedNewsServer serverScope;
        std::unique_ptr<EditorFixture> fixture;
    };

    /** Fresh settings and a local news server for each test. */
    struct WebsiteNewsCheck : ::testing::Test
    {
        void SetUp() override { ASSERT_TRUE (server.isRunning()); }

        FreshSettings settings;
        LocalNewsServer server;
    };

    int globalSetting (const char* key) { return GlobalSettingsManager::getInstance()->getIntValue (key); }
    int productSetting (const char* key) { return SettingsManager::getInstance()->getIntValue (key); }
}

TEST (WebsiteNewsStrip, LiesAlongTheBottomWithTheLinkLeftAndTheDismissButtonRight)
{
    EditorFixture fixture;
    auto& editor = fixture.openEditor();
    editor.resized(); // the thinner strip takes effect at the next layout
    auto& strip = editor.newsPopup;
    const auto h = 0.035f * 706.0f;

    EXPECT_EQ (strip.getName(), "Website News Popup");
    EXPECT_FALSE (strip.isVisible());
    EXPECT_TRUE (rectanglesNear (strip.getFloatBounds(), { 0.0f, 706.0f - h, 1250.0f, h }, 1.0e-3f));
    EXPECT_EQ (strip.linkButton.linkText, "Check out other plugins!");
    EXPECT_EQ (strip.dismissButton.linkText, "D I S M I S S      X");
    EXPECT_EQ (strip.backgroundColour, juce::Colour (128, 0, 0));
    EXPECT_EQ (strip.linkButton.justification, juce::Justification::centredLeft);
    EXPECT_EQ (strip.dismissButton.justification, juce::Justification::centredRight);

    // The dismiss button is at least 4.5 times as wide as high, and wide enough
    // for its whole caption; the link takes the rest.
    const auto dismissHeight = 0.85f * 0.98f * h;
    const auto link = strip.linkButton.getFloatBounds();
    const auto dismiss = strip.dismissButton.getFloatBounds();
    EXPECT_GE (dismiss.getWidth(), 4.5f * dismissHeight);
    EXPECT_GE (dismiss.getWidth() + 1.0e-3f, strip.widthToShowWhole (strip.dismissButton, dismissHeight));
    EXPECT_LT (dismiss.getWidth(), 6.0f * dismissHeight);
    EXPECT_NEAR (dismiss.getHeight(), dismissHeight, 1.0e-3f);
    EXPECT_NEAR (dismiss.getRight(), 1250.0f - 0.7f * h, 1.0e-3f);
    EXPECT_NEAR (link.getX(), 0.3f * h, 1.0e-3f);
    EXPECT_NEAR (link.getWidth(), 1250.0f - 2.4f * h - dismiss.getWidth(), 1.0e-3f);
    EXPECT_NEAR (link.getHeight(), 0.98f * h, 1.0e-3f);
    EXPECT_NEAR (link.getCentreY() - strip.getLocalFloatBounds().getY(), 0.5f * h, 1.0e-3f);
}

TEST (WebsiteNewsStrip, TheLinkOpensOnlyHttpsAddressesWithoutAShellAndDismissesEitherWay)
{
    struct Case { const char* url; bool opened; };
    const Case cases[] = {
        { "https://example.org/sale?id=3&x=y", true },
        { "https://example.org/$(touch /tmp/kestrovan-news-pwned)", false },
        { "https://example.org/`id`", false },
        { "https://example.org/a b", false },
        { "http://example.org/sale", false },
        { "file:///etc/passwd", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        FakeDesktopOpener opener;
        WebsiteNewsPopup strip;
        strip.setVisible (true);
        strip.url = c.url;
        strip.type = WebsiteNewsType::seriesNews;
        juce::Array<WebsiteNewsType> dismissed;
        strip.onDismiss = [&] (WebsiteNewsType type) { dismissed.add (type); };

        strip.linkButton.triggerClick();
        runMessages (20);
        EXPECT_EQ (dismissed, juce::Array<WebsiteNewsType> ({ WebsiteNewsType::seriesNews }));
        if (c.opened)
        {
            EXPECT_EQ (opener.openedArguments (1), juce::StringArray ({ c.url }));
        }
        else
        {
            juce::Thread::sleep (100);
            EXPECT_TRUE (opener.openedArguments().isEmpty());
        }
    }
    EXPECT_FALSE (juce::File ("/tmp/kestrovan-news-pwned").exists());
}

TEST_F (WebsiteNewsCheck, AFirstRunOnlyStoresTheVersions)
{

    NewsFixture news (server, "good");
    news.waitForTheCheck();

    EXPECT_FALSE (news.strip().isVisible());
    EXPECT_EQ (globalSetting (WebsiteNews::globalSettingsKey), 9);
    EXPECT_EQ (globalSetting (WebsiteNews::seriesSettingsKey), 5);
    EXPECT_EQ (productSetting (WebsiteNews::productSettingsKey), 4);
}

TEST_F (WebsiteNewsCheck, ANewerItemIsShownDismissedStoredAndNotShownAgain)
{
    FreshSettings::storeVersions (8, 5, 4);

    {
        NewsFixture news (server, "good");
        auto& strip = news.strip();
        EXPECT_FALSE (strip.isVisible());
        news.waitForTheCheck();

        ASSERT_TRUE (strip.isVisible());
        EXPECT_EQ (strip.linkButton.linkText, "Winter sale");
        EXPECT_EQ (strip.url, "https://example.org/sale");
        EXPECT_EQ (strip.type, WebsiteNewsType::globalNews);
        EXPECT_EQ (globalSetting (WebsiteNews::globalSettingsKey), 8) << "stored only when dismissed";

        auto& editor = news.editor();
        editor.timerCallback(); // the plug-in's first tick nudges the size: the strip takes its thinner height
        EXPECT_TRUE (WidgetTestSupport::saveScreenshot (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), "news-popup.png"));

        strip.dismissButton.triggerClick();
        runMessages (20);
        EXPECT_FALSE (strip.isVisible());
        EXPECT_EQ (globalSetting (WebsiteNews::globalSettingsKey), 9);
    }

    // The next processor finds nothing newer.
    NewsFixture later (server, "good");
    later.waitForTheCheck();
    EXPECT_FALSE (later.strip().isVisible());
}

TEST_F (WebsiteNewsCheck, AnUpdateShowsItsOwnCaptionAndFollowingTheLinkStoresItToo)
{
    FreshSettings::storeVersions (9, 5, 3);
    FakeDesktopOpener opener;

    NewsFixture news (server, "good");
    news.waitForTheCheck();
    auto& strip = news.strip();
    ASSERT_TRUE (strip.isVisible());
    EXPECT_EQ (strip.linkButton.linkText, "Update available!");
    EXPECT_EQ (strip.type, WebsiteNewsType::updateAvailable);

    strip.linkButton.triggerClick();
    runMessages (20);
    EXPECT_EQ (opener.openedArguments (1), juce::StringArray ({ "https://example.org/kestrovan" }));
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (productSetting (WebsiteNews::productSettingsKey), 4);
}

TEST_F (WebsiteNewsCheck, AnItemOfAKindNeverSeenIsOnlyRemembered)
{

    // The processor fetches the news as if every version were known, but the
    // series version is missing from the settings (a file of an older release).
    WebsiteNews news (server.addressFor ("good"));
    news.fetchNewsAsync (9, 4, 4);
    GlobalSettingsManager::getInstance()->setIntValue (WebsiteNews::globalSettingsKey, 9);
    auto manager = std::make_shared<WebsiteNewsManager> (&news);
    bool shown = false;
    manager->show = [&] (bool s) { shown = s; };
    WebsiteNewsManager::checkWebsiteNewsAsync (manager);
    waitForTheCheck (*manager);

    EXPECT_FALSE (shown);
    EXPECT_EQ (globalSetting (WebsiteNews::seriesSettingsKey), 5);
}

TEST_F (WebsiteNewsCheck, AnEditorClosedBeforeTheCheckLeavesTheItemForTheNext)
{
    FreshSettings::storeVersions (8, 5, 4);

    NewsFixture news (server, "good");
    runMessages (100);
    news.fixture->closeEditor(); // within 500 ms
    runMessages (WebsiteNewsManager::checkDelayMs + 200);

    news.fixture->openEditor();
    news.waitForTheCheck();
    EXPECT_TRUE (news.strip().isVisible());
    EXPECT_EQ (news.strip().linkButton.linkText, "Winter sale");
}

TEST_F (WebsiteNewsCheck, WaitingForASlowServerKeepsTheWindowResponsive)
{
    FreshSettings::storeVersions (8, 5, 4);

    // A timer of the editor's kind: it must keep its pace while the check waits.
    struct Ticker : juce::Timer
    {
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (last > 0.0)
                longestGapMs = juce::jmax (longestGapMs, now - last);
            last = now;
        }
        double last = 0.0, longestGapMs = 0.0;
    } ticker;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    NewsFixture news (server, "stall"); // the worker runs to its 5 s deadline
    ticker.startTimer (33);
    auto& manager = *news.editor().newsManager;
    waitForTheCheck (manager);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    ticker.stopTimer();

    EXPECT_FALSE (news.strip().isVisible());
    EXPECT_GE (elapsed, WebsiteNewsManager::checkDelayMs + WebsiteNewsManager::resultWaitMs - 100.0)
        << "the check waits its full time";
    // The worker started with the processor and ends by its deadline; on a slow
    // machine (or under a sanitizer) the window may take that long to open.
    if (elapsed < WebsiteNews::requestTimeoutMs - 500.0)
    {
        EXPECT_TRUE (news.fixture->processor->websiteNews.hasResultToTake())
            << "it gave up before the worker ended, leaving the late result";
    }
    // Taking the result with a wait would have stalled the window for 2 s.
    EXPECT_LT (ticker.longestGapMs, 1000.0) << "the window never stalls while the check waits";
}
