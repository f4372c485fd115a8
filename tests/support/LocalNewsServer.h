#pragma once

#include <juce_core/juce_core.h>

/** Runs tests/support/news_server.py on 127.0.0.1 for its lifetime. */
class LocalNewsServer
{
public:
    LocalNewsServer();
    ~LocalNewsServer();

    bool isRunning() const { return port > 0; }

    /** The server address whose "News.json" answers in the given way: "good",
        "late" (the good document after 0.5 s),
        "error-page", "not-found-json", "error-json", "malformed", "array", "huge",
        "redirect", "deep" (nested 56,000 levels), "huge-version" (1e308),
        "silent" (says nothing), "stall" (a body that never ends, at 200 B/s),
        "slow-headers" (headers that never end, at 200 B/s) or "drip". */
    juce::String addressFor (const juce::String& mode) const;

private:
    juce::ChildProcess process;
    int port = 0;
};
