/*
 * Sets up the news strip's two link buttons and their layout: the link opens url, the dismiss
 * button hides the strip, and both report the current type through onDismiss. All sizes in resized
 * follow the strip's height.
 */
#include "WebsiteNewsPopup.h"

#include "ExternalLauncher.h"

WebsiteNewsPopup::WebsiteNewsPopup() : FloatPrecisionComponent ("Website News Popup")
{
    linkButton.justification = juce::Justification::centredLeft;
    linkButton.linkText = "Check out other plugins!";
    dismissButton.justification = juce::Justification::centredRight;
    addAndMakeVisible (linkButton);
    addAndMakeVisible (dismissButton);

    // Opening the link also counts as dismissing the item, though the strip itself is not hidden
    // here.
    linkButton.onClick = [this]
    {
        ExternalLauncher::openWebAddress (url);
        onDismiss (type);
    };
    dismissButton.onClick = [this]
    {
        setVisible (false);
        onDismiss (type);
    };
}

void WebsiteNewsPopup::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalFloatBounds(), 5.0f);
}

void WebsiteNewsPopup::resized()
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    const auto dismissHeight = 0.833f * h;
    const auto dismissWidth = 4.5f * dismissHeight;
    // For h = 30, dismiss is about 25 high and 112.5 wide, and the link gets w − 72 − 112.5
    // starting at 9, ending about 42 short of the dismiss button.
    linkButton.setFloatBounds (x + 0.3f * h, y + 0.01f * h, w - 2.4f * h - dismissWidth, 0.98f * h);
    dismissButton.setFloatBounds (x + w - 0.7f * h - dismissWidth, y + 0.5f * (h - dismissHeight), dismissWidth, dismissHeight);
}
