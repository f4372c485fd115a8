#pragma once

#include <juce_core/juce_core.h>

#include <future>
#include <optional>

/** The kind of a news item; the value is stored nowhere but decides the settings key. */
enum class WebsiteNewsType
{
    updateAvailable = 0,
    globalNews = 1,
    seriesNews = 2
};

/** Fetches the maker's news document in the background when a processor is built,
    and keeps the result until an editor takes it. */
class WebsiteNews
{
public:
    struct NewsItem
    {
        int version = 0;
        juce::String text;
        juce::String url;
        juce::URL link;
        WebsiteNewsType type = WebsiteNewsType::globalNews;
    };

    /** No news, or one item. */
    using WebsiteNewsInfo = std::optional<NewsItem>;

    struct InitialVersions
    {
        int globalVersion = 0;
        int seriesVersion = 0;
        int productVersion = 0;
    };

    /** Nothing when the fetch failed, or the current versions of the three scopes. */
    using InitWebsiteNewsInfo = std::optional<InitialVersions>;

    /** The document is read from the build's news server, or from the address in the
        environment variable "KESTROVAN_NEWS_SERVER" when that is set. */
    WebsiteNews();

    /** Reads the document from this server address instead ("" fetches nothing). */
    explicit WebsiteNews (const juce::String& serverAddress);

    /** Starts the first-run fetch or, once the three versions are stored, the news fetch. */
    void checkForNews();

    void fetchNewsAsync (int lastGlobal, int lastSeries, int lastProduct);
    void fetchInitialNewsAsync();

    /** Message thread: waits at most timeoutMs for the result and takes it. A result
        that is not ready in time stays for a later call. */
    InitWebsiteNewsInfo takeInitialVersions (int timeoutMs);
    WebsiteNewsInfo takeNewsInfo (int timeoutMs);

    /** True while a started fetch has a result that no one has taken yet
        (whether or not it is ready): there is something left to wait for. */
    bool hasResultToTake() const { return newsFuture.valid() || initialNewsFuture.valid(); }

    const juce::URL& getNewsUrl() const { return newsUrl; }

    /** Picks the item to show from a parsed document, given the stored versions. */
    static WebsiteNewsInfo chooseNewsItem (const juce::var& document, int lastGlobal, int lastSeries, int lastProduct);

    /** The three versions of a parsed document, or nothing when it is no news document. */
    static InitWebsiteNewsInfo readVersions (const juce::var& document);

    /** The document at the address, or nothing when it could not be had within
        the time-out (the whole request: connection, headers and body). */
    static std::optional<juce::var> downloadDocument (const juce::URL& url, int timeoutMs = requestTimeoutMs);

    /** The news document in a reply body, or nothing when the body is no news
        document. The body is checked (JsonGuard) before JUCE's parser sees it. */
    static std::optional<juce::var> parseReply (const void* data, size_t numBytes);

    /** Runs once what a worker runs, on a tiny document, so that every
        process-wide object a worker uses exists before the worker registry:
        such objects are destroyed in the reverse order of their making, so
        they all outlive the registry, whose destruction waits for the workers. */
    static void prepareForWorkers();

    /** Whether a link from the news may be opened: https, with no quote, blank,
        control character, "$" or backtick in it. */
    static bool isSafeLink (const juce::String& address);

    static constexpr int connectionTimeoutMs = 1000;
    static constexpr int requestTimeoutMs = 5000;
    static constexpr int maximumDocumentBytes = 64 * 1024;
    static constexpr int maximumNesting = 32; // the document itself needs 2

    static const char* const productScope;
    static const char* const seriesScope;
    static const char* const globalScope;
    static const char* const productSettingsKey;
    static const char* const globalSettingsKey;
    static const char* const seriesSettingsKey;

private:
    static juce::URL makeNewsUrl (const juce::String& serverAddress);

    static void readNewsFeed (std::promise<WebsiteNewsInfo> promise, juce::URL url,
                              int lastGlobal, int lastSeries, int lastProduct);
    static void readInitialNewsVersions (std::promise<InitWebsiteNewsInfo> promise, juce::URL url);

    template <typename Result>
    static std::optional<typename Result::value_type> take (std::future<Result>& future, int timeoutMs);

    juce::URL newsUrl;
    std::future<WebsiteNewsInfo> newsFuture;
    std::future<InitWebsiteNewsInfo> initialNewsFuture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNews)
};
