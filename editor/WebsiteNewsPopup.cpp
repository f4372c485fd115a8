#include "WebsiteNewsPopup.h"

#include "ExternalLauncher.h"

#ifndef KESTROVAN_MAKER_SITE
 #define KESTROVAN_MAKER_SITE "https://www.vontradsp.com"
#endif

WebsiteNewsPopup::WebsiteNewsPopup() : FloatPrecisionComponent ("Website News Popup"), url (KESTROVAN_MAKER_SITE)
{
    linkButton.justification = juce::Justification::centredLeft;
    dismissButton.justification = juce::Justification::centredRight;
    linkButton.linkText = "Check out other plugins!";

    addAndMakeVisible (linkButton);
    addAndMakeVisible (dismissButton);

    linkButton.onClick = [this]
    {
        // The address comes from the news server: it is opened only as an
        // https address and without a shell.
        ExternalLauncher::openWebAddress (url);
        onDismiss (type);
    };

    dismissButton.onClick = [this]
    {
        setVisible (false);
        onDismiss (type);
    };
}

WebsiteNewsPopup::~WebsiteNewsPopup() = default;

void WebsiteNewsPopup::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalFloatBounds(), 5.0f);
}

float WebsiteNewsPopup::widthToShowWhole (const VontraHyperLinkButton& button, float height) const
{
    // A link that is not centred keeps 0.4 of its height clear on either side
    // and writes at 0.6 of its height; a little more room keeps it off the ellipsis.
    const auto textWidth = fonts->get (15).withHeight (0.6f * height).getStringWidthFloat (button.linkText);
    return textWidth + 0.8f * height + 0.2f * height;
}

void WebsiteNewsPopup::resized()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto d = 0.7f * h;
    const auto linkHeight = 0.98f * h;
    const auto dismissHeight = 0.85f * linkHeight;
    const auto dismissWidth = juce::jmax (4.5f * dismissHeight, widthToShowWhole (dismissButton, dismissHeight));

    linkButton.setFloatBounds (x + 0.3f * h, y + 0.5f * (h - linkHeight), w - 2.4f * h - dismissWidth, linkHeight);
    dismissButton.setFloatBounds (x + w - d - dismissWidth, y + 0.5f * (h - dismissHeight), dismissWidth, dismissHeight);
}
