#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** One HTTP GET of a small document, bounded as a whole.

    Connecting, the reply's headers and its body together end at the deadline
    however slowly the server sends (libcurl's transfer time-out; a speed limit
    alone lets a server that sends a few bytes a second hold a request for
    ever), and a body larger than the limit ends the request at once. A server
    that sends less than 100 bytes a second for as long as the connection
    time-out is given up at once. No redirect is followed. */
class BoundedHttpGet
{
public:
    struct Limits
    {
        int connectionTimeoutMs = 1000;
        int totalTimeoutMs = 5000;
        size_t maximumBytes = 64 * 1024;
    };

    /** The body of an HTTP 200 reply, or nothing. */
    static std::optional<juce::MemoryBlock> fetch (const juce::URL& url, const Limits& limits);

    /** Where a request for the address goes, as libcurl itself reads the
        address (JUCE's URL reads some addresses differently: it takes the
        host of "http://a:b@c" for "a"). */
    struct Destination
    {
        juce::String scheme, host;
    };

    /** The scheme and host libcurl would contact for the address; nothing when
        libcurl does not take the address or it carries user information
        ("name:password@"), which no address of this program has. */
    static std::optional<Destination> destinationOf (const juce::String& address);

    /** Sets up libcurl for the process (it also sets up the TLS library, which
        registers its own clean-up at exit). Safe to call more than once. */
    static void initialiseLibrary();
};
