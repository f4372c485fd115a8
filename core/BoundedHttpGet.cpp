/*
 * Makes a single libcurl GET with no redirects, connection and total time-outs, a stall cutoff and
 * a body cap. The body is collected in a memory block by a write callback that refuses any chunk
 * that would pass the cap. fetch returns the body only when the transfer completed and the status
 * was 200. destinationOf parses an address with libcurl's own URL parser and returns its
 * lowercased scheme and host, refusing addresses that carry a user, a password or login options.
 * initialiseLibrary runs curl_global_init once per process and is called at the start of every
 * fetch.
 */
#include "BoundedHttpGet.h"

#include <curl/curl.h>

#include <memory>

namespace
{
    // Shared with appendToBody through CURLOPT_WRITEDATA; data grows chunk by chunk and never past
    // maximumBytes.
    struct Body
    {
        juce::MemoryBlock data;
        size_t maximumBytes = 0;
    };

    // Example: cap 65536 with 65000 bytes held and a 1000-byte chunk: 66000 > 65536, so 0 is
    // returned and curl_easy_perform fails, which gives fetch nothing.
    size_t appendToBody (char* bytes, size_t size, size_t count, void* userData)
    {
        auto& body = *static_cast<Body*> (userData);
        const auto numBytes = size * count;

        // A short count makes libcurl end the transfer.
        if (body.data.getSize() + numBytes > body.maximumBytes)
            return 0;

        body.data.append (bytes, numBytes);
        return numBytes;
    }

    // Lets unique_ptr clean up the easy handle on every return from fetch.
    struct EasyHandleDeleter
    {
        void operator() (CURL* handle) const { curl_easy_cleanup (handle); }
    };
}

void BoundedHttpGet::initialiseLibrary()
{
    // The static is initialised on the first call only, so later calls do not run curl_global_init
    // again.
    static const bool initialised = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    juce::ignoreUnused (initialised);
}

std::optional<BoundedHttpGet::Destination> BoundedHttpGet::destinationOf (const juce::String& address)
{
    struct HandleDeleter
    {
        void operator() (CURLU* handle) const { curl_url_cleanup (handle); }
    };

    const std::unique_ptr<CURLU, HandleDeleter> parsed (curl_url());
    // An address libcurl's parser refuses gives nothing.
    if (parsed == nullptr || curl_url_set (parsed.get(), CURLUPART_URL, address.toRawUTF8(), 0) != CURLUE_OK)
        return std::nullopt;

    // The part, or nothing when the address has none (or it cannot be had).
    const auto part = [&parsed] (CURLUPart which) -> std::optional<juce::String>
    {
        // Text libcurl allocates; it is copied into a juce::String, then released with curl_free.
        char* text = nullptr;
        if (curl_url_get (parsed.get(), which, &text, 0) != CURLUE_OK || text == nullptr)
            return std::nullopt;

        const auto result = juce::String::fromUTF8 (text);
        curl_free (text);
        return result;
    };

    // Any user, password or options part refuses the address, so the host returned cannot be
    // mistaken for a user part.
    if (part (CURLUPART_USER) || part (CURLUPART_PASSWORD) || part (CURLUPART_OPTIONS))
        return std::nullopt;

    const auto scheme = part (CURLUPART_SCHEME), host = part (CURLUPART_HOST);
    if (! scheme || ! host || host->isEmpty())
        return std::nullopt;

    return Destination { scheme->toLowerCase(), host->toLowerCase() };
}

std::optional<juce::MemoryBlock> BoundedHttpGet::fetch (const juce::URL& url, const Limits& limits)
{
    initialiseLibrary();

    const std::unique_ptr<CURL, EasyHandleDeleter> handle (curl_easy_init());
    if (handle == nullptr)
        return std::nullopt;

    auto* curl = handle.get();
    // Includes the query parameters.
    const auto address = url.toString (true);
    Body body;
    body.maximumBytes = limits.maximumBytes;

    // Each option must be accepted; the && chain stops at the first refusal. The stall time is the
    // connection time-out rounded up to whole seconds: 1000 ms gives 1 s, 1500 ms gives 2 s.
    // MAXFILESIZE also lets libcurl refuse a reply whose declared length already passes the cap.
    const auto configured =
        curl_easy_setopt (curl, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK
        && curl_easy_setopt (curl, CURLOPT_HTTPGET, 1L) == CURLE_OK
        && curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK // worker threads: no SIGALRM
        && curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
        && curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) limits.connectionTimeoutMs) == CURLE_OK
        && curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) limits.totalTimeoutMs) == CURLE_OK
        // A server that goes quiet is given up early, as JUCE's own streams do.
        && curl_easy_setopt (curl, CURLOPT_LOW_SPEED_LIMIT, 100L) == CURLE_OK
        && curl_easy_setopt (curl, CURLOPT_LOW_SPEED_TIME, (long) (limits.connectionTimeoutMs + 999) / 1000) == CURLE_OK
        && curl_easy_setopt (curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) limits.maximumBytes) == CURLE_OK
        && curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, appendToBody) == CURLE_OK
        && curl_easy_setopt (curl, CURLOPT_WRITEDATA, &body) == CURLE_OK;

    // Setup failure, time-out, a stall or an overrun of the cap all give nothing.
    if (! configured || curl_easy_perform (curl) != CURLE_OK)
        return std::nullopt;

    long statusCode = 0;
    // Only 200 counts; redirects are not followed, so a 3xx reply also gives nothing.
    if (curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &statusCode) != CURLE_OK || statusCode != 200)
        return std::nullopt;

    return std::move (body.data);
}
