/*
 * Lays out and paints the About pop-up. Every size is a fraction of baseSize, which comes from the
 * parent editor's shape. The artwork is decoded lazily by loadImages, so it costs nothing until
 * the window is painted or its logo is asked for. paintContent draws the clipped header image
 * beneath the child labels, and paintOverChildren draws the icon and logo above them at the
 * positions layoutContent stored. setLogoVariant changes the label colours and clears the logo, so
 * the other variant is decoded on the next paint.
 */
#include "VontraAboutWindow.h"

#include "EmbeddedImages.h"
#include "ExternalLauncher.h"

#ifndef KESTROVAN_MAKER_SITE
 #define KESTROVAN_MAKER_SITE "https://www.vontradsp.com"
#endif

namespace
{
    /** The year of the build: the last four characters of the compiler's date ("Oct 16 2025"). */
    juce::String buildYear()
    {
        return juce::String (__DATE__).getLastCharacters (4);
    }

    constexpr float headerAspect = 0.48857144f;
}

juce::String VontraAboutWindow::getWebsiteAddress()
{
    return KESTROVAN_MAKER_SITE;
}

juce::String VontraAboutWindow::getWebsiteCaption()
{
    // The link's caption is the host name of the configured address, not the full address.
    return juce::URL (getWebsiteAddress()).getDomain();
}

juce::String VontraAboutWindow::creditText()
{
    // The tuner implements a published method; no one's code is taken.
    return "Frequency detection algorithm based on\n"
           "McLeod and Wyvill's normalised square difference method\n"
           "Made with JUCE, Rubber Band and FFTW\n"
           "Fonts: Lato, Montserrat, Exo 2 (OFL 1.1), Roboto (Apache 2.0)";
}

// setLogoVariant (true) sets every label colour and picks the white logo before the window is
// first shown.
VontraAboutWindow::VontraAboutWindow() : VontraPopupWindow ("about window")
{
    addAndMakeVisible (creditLabel);
    setLogoVariant (true);

    addAndMakeVisible (productNameLabel);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (makerLabel);
    addAndMakeVisible (websiteLink);

    // A click hands the address to ExternalLauncher to be opened outside the plug-in.
    websiteLink.onClick = [] { ExternalLauncher::openWebAddress (getWebsiteAddress()); };

    versionLabel.setText ("v " + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
    makerLabel.setText ("Vontra DSP " + buildYear(), juce::dontSendNotification);

    // Four lines in a box just over four lines high: no border may squeeze one out.
    creditLabel.setBorderSize ({});
    vstNoticeLabel.setBorderSize ({});
}

VontraAboutWindow::~VontraAboutWindow() = default;

void VontraAboutWindow::setLogoVariant (bool white)
{
    productNameLabel.setColour (juce::Label::textColourId, colours->get (10));
    makerLabel.setColour (juce::Label::textColourId, colours->get (10));
    versionLabel.setColour (juce::Label::textColourId, colours->get (11));
    creditLabel.setColour (juce::Label::textColourId, colours->get (12));
    vstNoticeLabel.setColour (juce::Label::textColourId, colours->get (12));
    whiteLogo = white;
    // Clearing the cached logo makes the next loadImages decode the variant whiteLogo now names.
    logoImage = {};
    repaint();
}

void VontraAboutWindow::loadImages() const
{
    // The window is built with the editor but mostly never shown: its artwork
    // is decoded when it is first painted (or its logo asked for).
    if (! headerImage.isValid())
        headerImage = getCachedImage ("half_octagon");
    if (! iconImage.isValid())
        iconImage = getCachedImage ("icon512");
    if (! logoImage.isValid())
        logoImage = getCachedImage (whiteLogo ? "vontra_logo_white" : "vontra_logo_black");
}

const juce::Image& VontraAboutWindow::getLogoImage() const
{
    loadImages();
    return logoImage;
}

float VontraAboutWindow::baseSize() const
{
    // A window without a parent falls back to its own height.
    const auto* parent = getParentComponent();
    if (parent == nullptr)
        return getFloatHeight();

    // A landscape 800 x 500 parent gives 0.65 x 500 = 325, and a portrait 400 x 700 parent gives
    // 0.9 x 400 = 360. A quitButtonScale other than 1 multiplies the result.
    const auto base = parent->getWidth() < parent->getHeight() ? 0.9f * (float) parent->getWidth()
                                                               : 0.65f * (float) parent->getHeight();
    return quitButtonScale != 1.0f ? base * quitButtonScale : base;
}

void VontraAboutWindow::layoutContent()
{
    const auto area = getLocalFloatBounds();
    const auto x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto cx = area.getCentreX();
    const auto b = baseSize();
    // The VST notice takes the bottom line: the maker, the link and the logo move up.
    const auto lift = showVstNotice ? 0.065f * b : 0.0f;

    // These four values are stored for paintOverChildren, which draws the icon and logo at them.
    iconSize = 0.2f * b;
    logoHeight = 0.05f * b;
    iconCentreY = y0 + 0.32f * b;
    logoCentreY = y0 + h - 0.055f * b - lift;

    const auto fullWidth = [&] (VontraCentredLabel& label, float top, float height, const juce::Font& font, float fontHeight)
    {
        label.setFloatBounds (x0, top, w, height);
        label.setFont (font.withHeight (fontHeight));
    };

    fullWidth (versionLabel, y0 + 0.1545f * b, 0.038f * b, fonts->get (14), 0.038f * b);
    fullWidth (productNameLabel, y0 + 0.062f * b, 0.08f * b, fonts->get (13), 0.08f * b);
    // The maker label sits 0.22 x baseSize above the bottom edge, less the lift, just above the
    // link.
    fullWidth (makerLabel, y0 + h - 0.2f * b - lift - 0.02f * b, 0.04f * b, fonts->get (14), 0.04f * b);

    // The link is seven times as wide as it is high and centred horizontally.
    const auto linkWidth = 7.0f * 0.05f * b, linkHeight = 0.05f * b;
    websiteLink.setFloatBounds (cx - 0.5f * linkWidth, y0 + h - 0.155f * b - lift, linkWidth, linkHeight);

    // A hidden credit keeps its old bounds, because it is not placed.
    if (creditVisible)
        fullWidth (creditLabel, y0 + 0.435f * b, 0.12f * b, fonts->get (2), 0.028f * b);

    if (showVstNotice)
    {
        const auto noticeHeight = 0.022f * b;
        // The notice is one 0.022 x baseSize line whose bottom edge sits at 97% of the window's
        // height.
        fullWidth (vstNoticeLabel, y0 + 0.97f * h - noticeHeight, noticeHeight, fonts->get (15), noticeHeight);
    }
}

void VontraAboutWindow::paintContent (juce::Graphics& g)
{
    loadImages();
    const auto area = getLocalFloatBounds();
    // The header image is 1.3 times the window's width. It is shifted up by 55% of its height, so
    // only its lower 45% lies inside the window.
    const auto boxWidth = 1.3f * area.getWidth();
    const auto boxHeight = boxWidth * headerAspect;
    const juce::Rectangle<float> box (area.getCentreX() - 0.5f * boxWidth, area.getY() - 0.55f * boxHeight, boxWidth, boxHeight);

    // The clip is limited to the window's area for the header and then restored, so the
    // overhanging parts are never drawn.
    g.saveState();
    g.reduceClipRegion (area.toNearestIntEdges());
    g.drawImage (headerImage, box, juce::RectanglePlacement::centred);
    g.restoreState();
}

void VontraAboutWindow::paintOverChildren (juce::Graphics& g)
{
    loadImages();
    const auto area = getLocalFloatBounds();
    const auto cx = area.getCentreX();

    // The icon is square, and the logo fills a box 80% of the width wide; both are centred
    // horizontally.
    g.drawImage (iconImage, juce::Rectangle<float> (iconSize, iconSize).withCentre ({ cx, iconCentreY }),
                 juce::RectanglePlacement::centred);
    g.drawImage (logoImage, juce::Rectangle<float> (0.8f * area.getWidth(), logoHeight).withCentre ({ cx, logoCentreY }),
                 juce::RectanglePlacement::centred);
}
