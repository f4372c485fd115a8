#include "VontraAboutWindow.h"

VontraAboutWindow::VontraAboutWindow()
{
    productNameLabel.setColour (juce::Label::textColourId, colours->get (10));
    makerLabel.setColour (juce::Label::textColourId, colours->get (10));
    versionLabel.setColour (juce::Label::textColourId, colours->get (11));
    vstNoticeLabel.setColour (juce::Label::textColourId, colours->get (12));
    addAndMakeVisible (productNameLabel);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (makerLabel);
}

void VontraAboutWindow::layoutContent()
{
    const auto w = getFloatWidth(), h = getFloatHeight();
    const auto cx = getFloatX() + 0.5f * w;
    const auto y = getFloatY();
    productNameLabel.placeCentred (cx, y + 0.2f * h, w, 0.12f * h, fonts->get (13));
    versionLabel.placeCentred (cx, y + 0.32f * h, w, 0.06f * h, fonts->get (14));
    makerLabel.placeCentred (cx, y + 0.5f * h, w, 0.06f * h, fonts->get (14));
    vstNoticeLabel.placeCentred (cx, y + 0.9f * h, w, 0.035f * h, fonts->get (15));
}
