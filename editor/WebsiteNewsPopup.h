#pragma once

#include <functional>
#include <memory>
#include "FloatPrecisionComponent.h"
#include "VontraFonts.h"
#include "VontraHyperLinkButton.h"
#include "WebsiteNews.h"

/** The strip along the editor's bottom edge that shows one news item as a
    link, with a dismiss button. Following the link or dismissing the item
    both report the item's kind through onDismiss, so it is not shown again. */
class WebsiteNewsPopup : public FloatPrecisionComponent
{
public:
    WebsiteNewsPopup();
    ~WebsiteNewsPopup() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (WebsiteNewsType)> onDismiss = [] (WebsiteNewsType) {};

    VontraHyperLinkButton linkButton { "link button", "---" };
    VontraHyperLinkButton dismissButton { "dismiss button", "D I S M I S S      X" };

    /** The address the link opens (the maker's site until the news sets it):
        only a plain https address is ever opened. */
    juce::String url;
    WebsiteNewsType type = WebsiteNewsType::globalNews;
    juce::Colour backgroundColour { 45, 45, 45 };

    /** The width a link of this height needs to show its whole text. */
    float widthToShowWhole (const VontraHyperLinkButton& button, float height) const;

private:
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNewsPopup)
};
