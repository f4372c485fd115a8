#pragma once

#include <functional>
#include "FloatPrecisionComponent.h"
#include "VontraHyperLinkButton.h"
#include "WebsiteNews.h"

/** The news strip along the editor's bottom edge: one item as a link and a
    dismiss button. Minimal form: plain layout. */
class WebsiteNewsPopup : public FloatPrecisionComponent
{
public:
    WebsiteNewsPopup();

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (WebsiteNewsType)> onDismiss = [] (WebsiteNewsType) {};

    VontraHyperLinkButton linkButton { "link button", "---" };
    VontraHyperLinkButton dismissButton { "dismiss button", "D I S M I S S      X" };
    juce::String url;
    WebsiteNewsType type = WebsiteNewsType::globalNews;
    juce::Colour backgroundColour { 45, 45, 45 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNewsPopup)
};
