#include "WebsiteNews.h"

#include "BoundedHttpGet.h"
#include "ControlCharacters.h"
#include "GlobalSettingsManager.h"
#include "JsonGuard.h"
#include "NewsWorkerRegistry.h"
#include "SettingsManager.h"

#include <cmath>
#include <limits>

#ifndef KESTROVAN_NEWS_SERVER
 #define KESTROVAN_NEWS_SERVER ""
#endif

const char* const WebsiteNews::productScope = "Kestrovan";
const char* const WebsiteNews::seriesScope = "group_DorvoSeries";
const char* const WebsiteNews::globalScope = "Global";
const char* const WebsiteNews::productSettingsKey = "last_update_news_checked";
const char* const WebsiteNews::globalSettingsKey = "last_news_checked";
const char* const WebsiteNews::seriesSettingsKey = "group_DorvoSeries_last_product_news_checked";

namespace
{
    const juce::String runningVersion { JucePlugin_VersionString };

    juce::String defaultServerAddress()
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KESTROVAN_NEWS_SERVER", {});
        return fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (KESTROVAN_NEWS_SERVER);
    }

    /** Only https travels off this computer; plain http is for a server on it.
        Judged on the host libcurl contacts for the very text it is given. */
    bool mayBeAsked (const juce::URL& url)
    {
        const auto destination = BoundedHttpGet::destinationOf (url.toString (true));
        if (! destination)
            return false;

        return destination->scheme == "https"
            || (destination->scheme == "http" && (destination->host == "127.0.0.1" || destination->host == "localhost"));
    }

    WebsiteNews::NewsItem makeItem (const juce::var& scope, int version, WebsiteNewsType type)
    {
        WebsiteNews::NewsItem item;
        item.version = version;
        item.text = scope.getProperty ("text", {}).toString();
        item.type = type;

        // The editor opens these addresses: anything but a plain https address is dropped.
        const auto url = scope.getProperty ("url", {}).toString();
        item.url = WebsiteNews::isSafeLink (url) ? url : juce::String();

        const auto link = scope.getProperty ("Link", {}).toString();
        item.link = WebsiteNews::isSafeLink (link) ? juce::URL (link) : juce::URL();
        return item;
    }

    /** Leading white space, an optional "-" and decimal digits, as JUCE reads
        a number from text; nothing when it does not fit an int. */
    std::optional<int> wholeNumberFromText (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';
        if (negative)
            ++p;

        juce::int64 magnitude = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            magnitude = magnitude * 10 + (*p - '0');
            if (magnitude > (juce::int64) std::numeric_limits<int>::max() + 1)
                return std::nullopt;
        }

        const auto value = negative ? -magnitude : magnitude;
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
        return (int) value;
    }

    /** A version as JUCE's int conversion reads it, but nothing where that
        conversion would be undefined: a number or a numeric text beyond the int
        range, or a number that is not finite. */
    std::optional<int> toVersion (const juce::var& version)
    {
        if (version.isString())
            return wholeNumberFromText (version.toString());

        if (version.isInt64() || version.isDouble())
        {
            const auto value = (double) version;
            if (! std::isfinite (value) || value < (double) std::numeric_limits<int>::min()
                || value >= (double) std::numeric_limits<int>::max() + 1.0)
                return std::nullopt;
            return (int) value;
        }

        return (int) version;
    }

    /** The scope's "version", or the fallback when the scope has none (or one
        that is no int). */
    int versionOf (const juce::var& scope, int fallback)
    {
        if (! scope.hasProperty ("version"))
            return fallback;
        return toVersion (scope["version"]).value_or (fallback);
    }

    bool isScope (const juce::var& scope)
    {
        return scope.getDynamicObject() != nullptr;
    }
}

WebsiteNews::WebsiteNews() : WebsiteNews (defaultServerAddress()) {}

WebsiteNews::WebsiteNews (const juce::String& serverAddress) : newsUrl (makeNewsUrl (serverAddress)) {}

juce::URL WebsiteNews::makeNewsUrl (const juce::String& serverAddress)
{
    if (serverAddress.isEmpty())
        return {};

    const auto newsUrl = juce::URL (serverAddress.trimCharactersAtEnd ("/")).getChildURL ("News.json");
    return mayBeAsked (newsUrl) ? newsUrl : juce::URL();
}

void WebsiteNews::checkForNews()
{
    if (newsUrl.isEmpty())
        return;

    auto* global = GlobalSettingsManager::getInstance();
    auto* product = SettingsManager::getInstance();

    if (global == nullptr || product == nullptr)
        return;

    if (global->hasValue (globalSettingsKey) && global->hasValue (seriesSettingsKey)
        && product->hasValue (productSettingsKey))
    {
        fetchNewsAsync (global->getIntValue (globalSettingsKey), global->getIntValue (seriesSettingsKey),
                        product->getIntValue (productSettingsKey));
    }
    else
    {
        fetchInitialNewsAsync();
    }
}

void WebsiteNews::fetchNewsAsync (int lastGlobal, int lastSeries, int lastProduct)
{
    std::promise<WebsiteNewsInfo> promise;
    newsFuture = promise.get_future();

    NewsWorkerRegistry::getInstance().start (
        [promise = std::make_shared<std::promise<WebsiteNewsInfo>> (std::move (promise)), url = newsUrl,
         lastGlobal, lastSeries, lastProduct]() mutable
        {
            readNewsFeed (std::move (*promise), url, lastGlobal, lastSeries, lastProduct);
        });
}

void WebsiteNews::fetchInitialNewsAsync()
{
    std::promise<InitWebsiteNewsInfo> promise;
    initialNewsFuture = promise.get_future();

    NewsWorkerRegistry::getInstance().start (
        [promise = std::make_shared<std::promise<InitWebsiteNewsInfo>> (std::move (promise)), url = newsUrl]() mutable
        {
            readInitialNewsVersions (std::move (*promise), url);
        });
}

void WebsiteNews::readNewsFeed (std::promise<WebsiteNewsInfo> promise, juce::URL url,
                                int lastGlobal, int lastSeries, int lastProduct)
{
    const auto document = downloadDocument (url);
    promise.set_value (document.has_value() ? chooseNewsItem (*document, lastGlobal, lastSeries, lastProduct)
                                            : WebsiteNewsInfo {});
}

void WebsiteNews::readInitialNewsVersions (std::promise<InitWebsiteNewsInfo> promise, juce::URL url)
{
    const auto document = downloadDocument (url);
    promise.set_value (document.has_value() ? readVersions (*document) : InitWebsiteNewsInfo {});
}

WebsiteNews::WebsiteNewsInfo WebsiteNews::chooseNewsItem (const juce::var& document, int lastGlobal, int lastSeries,
                                                          int lastProduct)
{
    const auto product = document[productScope];
    if (isScope (product))
    {
        const auto version = versionOf (product, lastProduct);
        if (lastProduct < version)
        {
            if (! product.hasProperty ("pluginVersion") || product["pluginVersion"].toString() != runningVersion)
                return makeItem (product, version, WebsiteNewsType::updateAvailable);
            return {};
        }
    }

    const auto series = document[seriesScope];
    if (isScope (series))
    {
        const auto version = versionOf (series, lastSeries);
        if (lastSeries < version)
            return makeItem (series, version, WebsiteNewsType::seriesNews);
    }

    const auto global = document[globalScope];
    if (isScope (global))
    {
        const auto version = versionOf (global, lastGlobal);
        if (lastGlobal < version)
            return makeItem (global, version, WebsiteNewsType::globalNews);
    }

    return {};
}

WebsiteNews::InitWebsiteNewsInfo WebsiteNews::readVersions (const juce::var& document)
{
    const auto product = document[productScope];
    const auto series = document[seriesScope];
    const auto global = document[globalScope];

    // An error body ({"error": ...}) or any object without a scope is no news document:
    // storing zeros from it would hide every later item.
    if (! (isScope (product) || isScope (series) || isScope (global)))
        return {};

    return InitialVersions { versionOf (global, 0), versionOf (series, 0), versionOf (product, 0) };
}

std::optional<juce::var> WebsiteNews::downloadDocument (const juce::URL& url, int timeoutMs)
{
    BoundedHttpGet::Limits limits;
    limits.connectionTimeoutMs = juce::jmin (connectionTimeoutMs, timeoutMs);
    limits.totalTimeoutMs = timeoutMs;
    limits.maximumBytes = (size_t) maximumDocumentBytes;

    const auto body = BoundedHttpGet::fetch (url, limits);
    if (! body.has_value())
        return std::nullopt;

    return parseReply (body->getData(), body->getSize());
}

std::optional<juce::var> WebsiteNews::parseReply (const void* data, size_t numBytes)
{
    if (numBytes > (size_t) maximumDocumentBytes
        || JsonGuard::check (data, numBytes, maximumNesting).failed())
        return std::nullopt;

    juce::var document;
    if (juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (data), (int) numBytes), document).failed()
        || ! isScope (document))
        return std::nullopt;

    return document;
}

void WebsiteNews::prepareForWorkers()
{
    BoundedHttpGet::initialiseLibrary();

    const char sample[] = R"({"Global":{"version":1,"text":"","url":"https://a","Link":"https://a"}})";
    if (const auto document = parseReply (sample, sizeof (sample) - 1))
    {
        juce::ignoreUnused (chooseNewsItem (*document, 0, 0, 0));
        juce::ignoreUnused (readVersions (*document));
    }
}

bool WebsiteNews::isSafeLink (const juce::String& address)
{
    if (! address.startsWith ("https://") || address.length() <= 8)
        return false;

    for (auto character : address)
        if (character == ' ' || ControlCharacters::isRefused (character)
            || juce::String ("\"'`$\\").containsChar (character))
            return false;

    return true;
}

template <typename Result>
std::optional<typename Result::value_type> WebsiteNews::take (std::future<Result>& future, int timeoutMs)
{
    if (! future.valid())
        return std::nullopt;

    if (future.wait_for (std::chrono::milliseconds (juce::jmax (0, timeoutMs))) != std::future_status::ready)
        return std::nullopt;

    try
    {
        return future.get();
    }
    catch (const std::future_error&)
    {
        return std::nullopt; // the worker could not be started
    }
}

WebsiteNews::InitWebsiteNewsInfo WebsiteNews::takeInitialVersions (int timeoutMs)
{
    return take (initialNewsFuture, timeoutMs);
}

WebsiteNews::WebsiteNewsInfo WebsiteNews::takeNewsInfo (int timeoutMs)
{
    return take (newsFuture, timeoutMs);
}
