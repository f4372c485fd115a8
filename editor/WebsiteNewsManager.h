#pragma once

#include <functional>
#include <memory>
#include "WebsiteNews.h"

/** The editor's side of the news check: shortly after the editor opens it
    takes whatever result the processor's news worker has produced, stores
    first-run versions, and hands a newer item to the news strip. */
class WebsiteNewsManager
{
public:
    explicit WebsiteNewsManager (WebsiteNews* processorNews);
    ~WebsiteNewsManager();

    /** Checks for the processor's news 500 ms from now, once, on the message
        thread. The check holds the manager only weakly: after the editor has
        gone it does nothing. */
    static void checkWebsiteNewsAsync (std::shared_ptr<WebsiteNewsManager> manager);

    /** Stores the shown version of an item of this kind, so it is not offered again. */
    void storeShownVersion (WebsiteNewsType type);

    std::function<void (bool)> show = [] (bool) {};
    std::function<void (const juce::String&)> setUrl = [] (const juce::String&) {};
    std::function<void (const juce::String&)> setText = [] (const juce::String&) {};
    std::function<void (WebsiteNewsType)> setType = [] (WebsiteNewsType) {};

    int shownGlobalId = 1;
    int shownSeriesId = 1;
    int shownUpdateId = 1;

    static constexpr int checkDelayMs = 500;
    /** How long after the check starts a late result is still taken. */
    static constexpr int resultWaitMs = 2000;
    static constexpr int pollIntervalMs = 20;

    /** True while the check waits for the worker's result. */
    bool isWaitingForNews() const;

    /** True once the check has run: it took the result or gave up waiting. */
    bool hasCheckedForNews() const;

private:
    class ResultPoller;

    /** Starts waiting for the worker's result without blocking the message thread. */
    void startWaitingForNews();
    /** Takes whatever result is ready, without waiting. */
    void takeReadyResult();
    void storeInitialVersions (const WebsiteNews::InitialVersions& versions);
    void offerNewsItem (const WebsiteNews::NewsItem& item);
    /** The member that remembers the version shown of this kind, or nullptr. */
    int* shownIdFor (WebsiteNewsType type);
    /** Runs action (settings file, key) with the settings entry that stores
        the last seen version of this kind. */
    template <typename Action>
    static void withSettingFor (WebsiteNewsType type, Action&& action);

    WebsiteNews* news;
    std::unique_ptr<ResultPoller> poller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNewsManager)
};
