#include <gtest/gtest.h>

#include "GlobalSettingsManager.h"
#include "SettingsManager.h"
#include "WebsiteNewsManager.h"
#include "WebsiteNewsPopup.h"
#include "WidgetTestSupport.h"
#include "support/FakeDesktopOpener.h"
#include "support/LocalNewsServer.h"
#include "support/Screenshot.h"
#include "support/TemporaryHome.h"

using namespace WidgetTestSupport;

namespace
{
    /** The news strip along the bottom of a 1250 x 706 editor, as the editor places it. */
    struct StripInEditor
    {
        StripInEditor()
        {
            editor.setSize (1250, 706);
            editor.addChildComponent (strip);
            strip.backgroundColour = juce::Colour (128, 0, 0);
            strip.setFloatBounds (0.0f, 706.0f - 0.035f * 706.0f, 1250.0f, 0.035f * 706.0f);
        }

        juce::Component editor;
        WebsiteNewsPopup strip;
    };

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

    /** A processor's news state on the local server, a strip and the manager,
        wired as the editor wires them. */
    struct NewsEditor
    {
        NewsEditor (const LocalNewsServer& server, const juce::String& mode) : news (server.addressFor (mode))
        {
            news.checkForNews();
            open();
        }

        /** A new editor: a new manager on the same processor news, its check scheduled. */
        void open()
        {
            manager = std::make_shared<WebsiteNewsManager> (&news);
            manager->show = [this] (bool shown) { fixture.strip.setVisible (shown); };
            manager->setUrl = [this] (const juce::String& url) { fixture.strip.url = url; };
            manager->setText = [this] (const juce::String& text) { fixture.strip.linkButton.linkText = text; };
            manager->setType = [this] (WebsiteNewsType type) { fixture.strip.type = type; };
            fixture.strip.onDismiss = [this] (WebsiteNewsType type)
            {
                manager->storeShownVersion (type);
                manager->show (false);
            };
            WebsiteNewsManager::checkWebsiteNewsAsync (manager);
        }

        /** Runs the message loop until the check is over (at most 500 ms + 2 s). */
        void waitForTheCheck()
        {
            runMessages (WebsiteNewsManager::checkDelayMs + 50);
            for (int i = 0; i < 300 && manager->isWaitingForNews(); ++i)
                runMessages (10);
        }

        StripInEditor fixture;
        WebsiteNews news;
        std::shared_ptr<WebsiteNewsManager> manager;
    };

    int globalSetting (const char* key) { return GlobalSettingsManager::getInstance()->getIntValue (key); }
    bool hasGlobalSetting (const char* key) { return GlobalSettingsManager::getInstance()->hasValue (key); }
}

TEST (WebsiteNewsStrip, PlacesTheLinkLeftAndTheDismissButtonRight)
{
    StripInEditor fixture;
    auto& strip = fixture.strip;
    const auto h = 0.035f * 706.0f;
    EXPECT_NEAR (h, 24.71f, 1.0e-3f);
    EXPECT_EQ (strip.getName(), "Website News Popup");
    EXPECT_EQ (strip.linkButton.linkText, "Check out other plugins!");
    EXPECT_EQ (strip.dismissButton.linkText, "D I S M I S S      X");

    const auto dismissHeight = 0.85f * 0.98f * h;
    const auto link = strip.linkButton.getFloatBounds();
    const auto dismiss = strip.dismissButton.getFloatBounds();

    // At least 4.5 times as wide as high, and wide enough for its whole caption.
    EXPECT_GE (dismiss.getWidth(), 4.5f * dismissHeight);
    EXPECT_GE (dismiss.getWidth() + 1.0e-3f, strip.widthToShowWhole (strip.dismissButton, dismissHeight));
    EXPECT_LT (dismiss.getWidth(), 6.0f * dismissHeight);

    EXPECT_NEAR (link.getX(), 0.3f * h, 1.0e-3f);
    EXPECT_NEAR (link.getWidth(), 1250.0f - 2.4f * h - dismiss.getWidth(), 1.0e-3f);
    EXPECT_NEAR (link.getHeight(), 0.98f * h, 1.0e-3f);
    EXPECT_NEAR (link.getCentreY() - strip.getLocalFloatBounds().getY(), 0.5f * h, 1.0e-3f);
    EXPECT_NEAR (dismiss.getRight(), 1250.0f - 0.7f * h, 1.0e-3f);
    EXPECT_NEAR (dismiss.getHeight(), dismissHeight, 1.0e-3f);
    EXPECT_EQ (strip.linkButton.justification, juce::Justification::centredLeft);
    EXPECT_EQ (strip.dismissButton.justification, juce::Justification::centredRight);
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
        StripInEditor fixture;
        auto& strip = fixture.strip;
        strip.setVisible (true);
        strip.url = c.url;
        strip.type = WebsiteNewsType::seriesNews;
        juce::Array<WebsiteNewsType> dismissed;
        strip.onDismiss = [&] (WebsiteNewsType type) { dismissed.add (type); };

        strip.linkButton.triggerClick();
        runMessages (20);
        EXPECT_EQ (dismissed, juce::Array<WebsiteNewsType> ({ WebsiteNewsType::seriesNews }));
        if (c.opened)
            EXPECT_EQ (opener.openedArguments (1), juce::StringArray ({ c.url }));
        else
        {
            juce::Thread::sleep (100);
            EXPECT_TRUE (opener.openedArguments().isEmpty());
        }
    }
    EXPECT_FALSE (juce::File ("/tmp/kestrovan-news-pwned").exists());
}

TEST (WebsiteNewsStrip, DismissHidesTheStripAndReportsItsKind)
{
    FakeDesktopOpener opener;
    StripInEditor fixture;
    auto& strip = fixture.strip;
    strip.setVisible (true);
    strip.type = WebsiteNewsType::updateAvailable;
    juce::Array<WebsiteNewsType> dismissed;
    strip.onDismiss = [&] (WebsiteNewsType type) { dismissed.add (type); };

    strip.dismissButton.triggerClick();
    runMessages (20);
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (dismissed, juce::Array<WebsiteNewsType> ({ WebsiteNewsType::updateAvailable }));
    juce::Thread::sleep (100);
    EXPECT_TRUE (opener.openedArguments().isEmpty());
}

TEST (WebsiteNewsCheck, AFirstRunOnlyStoresTheVersions)
{
    FreshSettings settings;
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());

    NewsEditor editor (server, "good");
    editor.waitForTheCheck();

    EXPECT_FALSE (editor.fixture.strip.isVisible());
    EXPECT_EQ (globalSetting (WebsiteNews::globalSettingsKey), 9);
    EXPECT_EQ (globalSetting (WebsiteNews::seriesSettingsKey), 5);
    EXPECT_EQ (SettingsManager::getInstance()->getIntValue (WebsiteNews::productSettingsKey), 4);
}

TEST (WebsiteNewsCheck, ANewerItemIsShownDismissedStoredAndNotShownAgain)
{
    FreshSettings settings;
    FreshSettings::storeVersions (8, 5, 4);
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());

    {
        NewsEditor editor (server, "good");
        auto& strip = editor.fixture.strip;
        EXPECT_FALSE (strip.isVisible());
        editor.waitForTheCheck();

        ASSERT_TRUE (strip.isVisible());
        EXPECT_EQ (strip.linkButton.linkText, "Winter sale");
        EXPECT_EQ (strip.url, "https://example.org/sale");
        EXPECT_EQ (strip.type, WebsiteNewsType::globalNews);
        EXPECT_EQ (editor.manager->shownGlobalId, 9);
        EXPECT_EQ (globalSetting (WebsiteNews::globalSettingsKey), 8) << "stored only when dismissed";

        saveScreenshot (editor.fixture.editor.createComponentSnapshot (strip.getBounds()), "news-strip.png");

        strip.dismissButton.triggerClick();
        runMessages (20);
        EXPECT_FALSE (strip.isVisible());
        EXPECT_EQ (globalSetting (WebsiteNews::globalSettingsKey), 9);
    }

    // The next processor finds nothing newer.
    NewsEditor later (server, "good");
    later.waitForTheCheck();
    EXPECT_FALSE (later.fixture.strip.isVisible());
}

TEST (WebsiteNewsCheck, AnUpdateShowsItsOwnCaptionAndTheLinkStoresItToo)
{
    FreshSettings settings;
    FreshSettings::storeVersions (9, 5, 3);
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());
    FakeDesktopOpener opener;

    NewsEditor editor (server, "good");
    editor.waitForTheCheck();
    auto& strip = editor.fixture.strip;
    ASSERT_TRUE (strip.isVisible());
    EXPECT_EQ (strip.linkButton.linkText, "Update available!");
    EXPECT_EQ (strip.type, WebsiteNewsType::updateAvailable);

    strip.linkButton.triggerClick();
    runMessages (20);
    EXPECT_EQ (opener.openedArguments (1), juce::StringArray ({ "https://example.org/kestrovan" }));
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (SettingsManager::getInstance()->getIntValue (WebsiteNews::productSettingsKey), 4);
}

TEST (WebsiteNewsCheck, AnItemOfAKindNeverSeenIsOnlyRemembered)
{
    FreshSettings settings;
    // The series version was never stored (a settings file from an older release).
    GlobalSettingsManager::getInstance()->setIntValue (WebsiteNews::globalSettingsKey, 9);
    SettingsManager::getInstance()->setIntValue (WebsiteNews::productSettingsKey, 4);
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());

    // The processor fetches the news as if every version were known.
    WebsiteNews news (server.addressFor ("good"));
    news.fetchNewsAsync (9, 4, 4);
    auto manager = std::make_shared<WebsiteNewsManager> (&news);
    bool shown = false;
    manager->show = [&] (bool s) { shown = s; };
    WebsiteNewsManager::checkWebsiteNewsAsync (manager);
    runMessages (WebsiteNewsManager::checkDelayMs + 50);
    for (int i = 0; i < 300 && manager->isWaitingForNews(); ++i)
        runMessages (10);

    EXPECT_FALSE (shown);
    EXPECT_TRUE (hasGlobalSetting (WebsiteNews::seriesSettingsKey));
    EXPECT_EQ (globalSetting (WebsiteNews::seriesSettingsKey), 5);
}

TEST (WebsiteNewsCheck, WaitingForASlowServerKeepsTheWindowResponsive)
{
    FreshSettings settings;
    FreshSettings::storeVersions (8, 5, 4);
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());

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
    NewsEditor editor (server, "drip"); // the worker needs about 5 s
    ticker.startTimer (33);
    runMessages (WebsiteNewsManager::checkDelayMs + 50);
    EXPECT_TRUE (editor.manager->isWaitingForNews());
    while (editor.manager->isWaitingForNews() && juce::Time::getMillisecondCounterHiRes() - start < 8000.0)
        runMessages (10);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    ticker.stopTimer();
    ASSERT_FALSE (editor.manager->isWaitingForNews());

    EXPECT_FALSE (editor.fixture.strip.isVisible());
    EXPECT_GE (elapsed, WebsiteNewsManager::checkDelayMs + WebsiteNewsManager::resultWaitMs - 100.0)
        << "the check waits its full time";
    EXPECT_TRUE (editor.news.hasResultToTake()) << "it gave up before the worker ended, leaving the late result";
    // Taking the result with a wait would have stalled the window for 2 s.
    EXPECT_LT (ticker.longestGapMs, 1000.0) << "the window never stalls while the check waits";
}

TEST (WebsiteNewsCheck, AnEditorClosedBeforeTheCheckLeavesTheItemForTheNext)
{
    FreshSettings settings;
    FreshSettings::storeVersions (8, 5, 4);
    LocalNewsServer server;
    ASSERT_TRUE (server.isRunning());

    NewsEditor editor (server, "good");
    runMessages (100);
    editor.manager.reset(); // the editor is closed within 500 ms
    runMessages (WebsiteNewsManager::checkDelayMs + 200);
    EXPECT_FALSE (editor.fixture.strip.isVisible());

    editor.open();
    editor.waitForTheCheck();
    EXPECT_TRUE (editor.fixture.strip.isVisible());
    EXPECT_EQ (editor.fixture.strip.linkButton.linkText, "Winter sale");
}
