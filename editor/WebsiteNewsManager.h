#pragma once

#include <functional>
#include <memory>
#include "WebsiteNews.h"

/** What the editor and its news strip talk through, and the delayed check
    that shows a news item 500 ms after an editor opens. Minimal form of the
    editor-side news controller. */
class WebsiteNewsManager
{
public:
    explicit WebsiteNewsManager (WebsiteNews* processorNews) : news (processorNews) {}

    /** Schedules the check once, 500 ms ahead; it holds the manager only weakly. */
    static void checkWebsiteNewsAsync (std::shared_ptr<WebsiteNewsManager> manager);

    /** The check itself: takes the processor's result (waiting at most 2000 ms) and shows it. */
    void checkWebsiteNews();

    std::function<void (bool)> show = [] (bool) {};
    std::function<void (const juce::String&)> setUrl = [] (const juce::String&) {};
    std::function<void (const juce::String&)> setText = [] (const juce::String&) {};
    std::function<void (WebsiteNewsType)> setType = [] (WebsiteNewsType) {};

    int shownGlobalId = 1, shownSeriesId = 1, shownUpdateId = 1;
    WebsiteNews* news;

    static constexpr int checkDelayMs = 500;
    static constexpr int resultWaitMs = 2000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNewsManager)
};
