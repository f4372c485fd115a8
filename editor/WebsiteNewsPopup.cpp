#include "WebsiteNewsPopup.h"

#include "ExternalLauncher.h"

WebsiteNewsPopup::WebsiteNewsPopup() : FloatPrecisionComponent ("Website News Popup")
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

void WebsiteNewsPopup::resized()
{
    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto d = 0.7f * h;
    const auto linkHeight = 0.98f * h;
    const auto dismissHeight = 0.85f * linkHeight;
    const auto dismissWidth = 4.5f * dismissHeight;

    linkButton.setFloatBounds (x + 0.3f * h, y + 0.5f * (h - linkHeight), w - 2.4f * h - dismissWidth, linkHeight);
    dismissButton.setFloatBounds (x + w - d - dismissWidth, y + 0.5f * (h - dismissHeight), dismissWidth, dismissHeight);
}
