/*
 * Runs the editor-side news check: a delayed call, a pull of the processor's results, and a
 * hand-off to the news strip through the show, setUrl, setText and setType callbacks.
 * checkWebsiteNewsAsync holds the manager only weakly, so a manager destroyed before the delay
 * ends is never called. checkWebsiteNews first stores any initial versions the processor reports,
 * then takes at most one news item and either records its version silently or shows it.
 */
#include "WebsiteNewsManager.h"

#include <juce_events/juce_events.h>

#include "GlobalSettingsManager.h"
#include "SettingsManager.h"

void WebsiteNewsManager::checkWebsiteNewsAsync (std::shared_ptr<WebsiteNewsManager> manager)
{
    juce::Timer::callAfterDelay (checkDelayMs, [weak = std::weak_ptr<WebsiteNewsManager> (manager)]
    {
        if (auto strong = weak.lock())
            strong->checkWebsiteNews();
    });
}

void WebsiteNewsManager::checkWebsiteNews()
{
    // Without the processor's news object there is nothing to check.
    if (news == nullptr)
        return;

    auto* global = GlobalSettingsManager::getInstance();
    auto* product = SettingsManager::getInstance();

    // Versions that arrive are written into the global and product settings before the item is
    // looked at, so the key checks below already see them.
    if (const auto versions = news->takeInitialVersions (resultWaitMs))
    {
        global->setIntValue (WebsiteNews::globalSettingsKey, versions->globalVersion);
        global->setIntValue (WebsiteNews::seriesSettingsKey, versions->seriesVersion);
        product->setIntValue (WebsiteNews::productSettingsKey, versions->productVersion);
    }

    const auto item = news->takeNewsInfo (resultWaitMs);
    if (! item)
        return;

    // A key that is not stored yet means the item's version is saved silently and nothing is
    // shown; once the key exists, the strip is filled and shown, and the item's version is kept in
    // the matching shown id.
    auto offer = [this, &item] (bool keyStored, const juce::String& text, int& shownId, auto storeVersion)
    {
        if (! keyStored)
        {
            storeVersion (item->version);
            return;
        }
        setType (item->type);
        setUrl (item->url);
        setText (text);
        shownId = item->version;
        show (true);
    };

    switch (item->type)
    {
        case WebsiteNewsType::globalNews:
            offer (global->hasValue (WebsiteNews::globalSettingsKey), item->text, shownGlobalId,
                   [global] (int v) { global->setIntValue (WebsiteNews::globalSettingsKey, v); });
            break;
        case WebsiteNewsType::seriesNews:
            offer (global->hasValue (WebsiteNews::seriesSettingsKey), item->text, shownSeriesId,
                   [global] (int v) { global->setIntValue (WebsiteNews::seriesSettingsKey, v); });
            break;
        case WebsiteNewsType::updateAvailable:
            // Update items show fixed text instead of the item's own text.
            offer (product->hasValue (WebsiteNews::productSettingsKey), "Update available!", shownUpdateId,
                   [product] (int v) { product->setIntValue (WebsiteNews::productSettingsKey, v); });
            break;
        // Any other type is ignored.
        default:
            break;
    }
}
