#include "WebsiteNewsManager.h"

#include <juce_events/juce_events.h>
#include "GlobalSettingsManager.h"
#include "SettingsManager.h"

/** Polls the worker's result on the message thread until it is taken or the
    wait is over, instead of blocking the host's window for that long. */
class WebsiteNewsManager::ResultPoller : private juce::Timer
{
public:
    explicit ResultPoller (WebsiteNewsManager& managerToServe)
        : manager (managerToServe), deadline (juce::Time::getMillisecondCounterHiRes() + resultWaitMs)
    {
        if (! poll())
            startTimer (pollIntervalMs);
    }

    ~ResultPoller() override { stopTimer(); }

    bool isWaiting() const { return isTimerRunning(); }

private:
    /** True when the wait is over. */
    bool poll()
    {
        // A result that arrives after the wait stays for a later editor of the processor.
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return true;
        manager.takeReadyResult();
        return ! manager.news->hasResultToTake();
    }

    void timerCallback() override
    {
        if (poll())
            stopTimer();
    }

    WebsiteNewsManager& manager;
    const double deadline;
};

WebsiteNewsManager::WebsiteNewsManager (WebsiteNews* processorNews) : news (processorNews) {}

WebsiteNewsManager::~WebsiteNewsManager() = default;

void WebsiteNewsManager::checkWebsiteNewsAsync (std::shared_ptr<WebsiteNewsManager> manager)
{
    juce::Timer::callAfterDelay (checkDelayMs, [weakManager = std::weak_ptr<WebsiteNewsManager> (manager)]
    {
        if (const auto strongManager = weakManager.lock())
            strongManager->startWaitingForNews();
    });
}

bool WebsiteNewsManager::isWaitingForNews() const
{
    return poller != nullptr && poller->isWaiting();
}

bool WebsiteNewsManager::hasCheckedForNews() const
{
    return poller != nullptr && ! poller->isWaiting();
}

void WebsiteNewsManager::startWaitingForNews()
{
    if (news != nullptr)
        poller = std::make_unique<ResultPoller> (*this);
}

void WebsiteNewsManager::takeReadyResult()
{
    // The processor starts only one of its two fetches; the other take finds nothing.
    if (const auto versions = news->takeInitialVersions (0))
        storeInitialVersions (*versions);

    if (const auto item = news->takeNewsInfo (0))
        offerNewsItem (*item);
}

void WebsiteNewsManager::storeInitialVersions (const WebsiteNews::InitialVersions& versions)
{
    if (auto* global = GlobalSettingsManager::getInstance())
    {
        global->setIntValue (WebsiteNews::globalSettingsKey, versions.globalVersion);
        global->setIntValue (WebsiteNews::seriesSettingsKey, versions.seriesVersion);
    }
    if (auto* product = SettingsManager::getInstance())
        product->setIntValue (WebsiteNews::productSettingsKey, versions.productVersion);
}

void WebsiteNewsManager::offerNewsItem (const WebsiteNews::NewsItem& item)
{
    auto* shownId = shownIdFor (item.type);
    if (shownId == nullptr)
        return;

    bool seenBefore = false;
    withSettingFor (item.type, [&] (auto& settings, const char* key)
    {
        seenBefore = settings.hasValue (key);
        // Nothing was ever seen of this kind: remember the version, show nothing.
        if (! seenBefore)
            settings.setIntValue (key, item.version);
    });

    if (! seenBefore)
        return;

    setType (item.type);
    setUrl (item.url);
    setText (item.type == WebsiteNewsType::updateAvailable ? juce::String ("Update available!") : item.text);
    *shownId = item.version;
    show (true);
}

void WebsiteNewsManager::storeShownVersion (WebsiteNewsType type)
{
    if (const auto* shownId = shownIdFor (type))
        withSettingFor (type, [&] (auto& settings, const char* key) { settings.setIntValue (key, *shownId); });
}

int* WebsiteNewsManager::shownIdFor (WebsiteNewsType type)
{
    switch (type)
    {
        case WebsiteNewsType::globalNews:      return &shownGlobalId;
        case WebsiteNewsType::seriesNews:      return &shownSeriesId;
        case WebsiteNewsType::updateAvailable: return &shownUpdateId;
        default:                               return nullptr;
    }
}

template <typename Action>
void WebsiteNewsManager::withSettingFor (WebsiteNewsType type, Action&& action)
{
    // Maker-wide and series versions live in the maker's settings file, the
    // product's update version in the product's own.
    switch (type)
    {
        case WebsiteNewsType::globalNews:
            if (auto* settings = GlobalSettingsManager::getInstance())
                action (*settings, WebsiteNews::globalSettingsKey);
            break;
        case WebsiteNewsType::seriesNews:
            if (auto* settings = GlobalSettingsManager::getInstance())
                action (*settings, WebsiteNews::seriesSettingsKey);
            break;
        case WebsiteNewsType::updateAvailable:
            if (auto* settings = SettingsManager::getInstance())
                action (*settings, WebsiteNews::productSettingsKey);
            break;
        default:
            break;
    }
}
