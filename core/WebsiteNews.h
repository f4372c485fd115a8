#pragma once

#include <juce_core/juce_core.h>

/** Fetches the news document in the background and keeps the result until an editor takes it. */
class WebsiteNews
{
public:
    WebsiteNews() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNews)
};
