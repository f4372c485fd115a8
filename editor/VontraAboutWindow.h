#pragma once

#include "VontraCentredLabel.h"
#include "VontraHyperLinkButton.h"
#include "VontraPopupWindow.h"

/** The About pop-up: product icon under a decorative header, product name,
    version, maker and build year, a link to the maker's web site, the credits
    and, in the VST3 build, the VST trademark notice. */
class VontraAboutWindow : public VontraPopupWindow
{
public:
    VontraAboutWindow();
    ~VontraAboutWindow() override;

    /** Label colours and the white or black maker logo. */
    void setLogoVariant (bool white);

    void layoutContent() override;
    void paintContent (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** The length every layout figure is a fraction of: 0.65 x the editor's
        height in a landscape editor, 0.9 x its width in a portrait one. */
    float baseSize() const;

    /** The maker's home page (a build setting) and the link's caption: its host name. */
    static juce::String getWebsiteAddress();
    static juce::String getWebsiteCaption();

    /** What the credits say: the method the tuner follows, and the libraries and
        fonts the program is built with, with the fonts' licences. */
    static juce::String creditText();

    /** Set by the editor in the VST3 build, which then adds the notice as a child. */
    bool showVstNotice = false;

    VontraHyperLinkButton websiteLink { "vontra dsp website", getWebsiteCaption() };
    VontraCentredLabel productNameLabel { "Kestrovan" };
    VontraCentredLabel versionLabel { "0.9.5" };
    VontraCentredLabel makerLabel { "" };
    VontraCentredLabel creditLabel { "credit_label", creditText() };
    VontraCentredLabel vstNoticeLabel { "VST is a trademark of Steinberg Media Technologies GmbH, registered in Europe and other countries" };
    bool creditVisible = true;

    float getIconCentreY() const noexcept { return iconCentreY; }
    float getIconSize() const noexcept { return iconSize; }
    float getLogoCentreY() const noexcept { return logoCentreY; }
    float getLogoHeight() const noexcept { return logoHeight; }
    /** The logo of the current variant (decoded on first use). */
    const juce::Image& getLogoImage() const;

private:
    float iconCentreY = 1.0f, logoCentreY = 1.0f;
    float iconSize = 10.0f, logoHeight = 10.0f;

    /** Decodes the artwork not yet decoded. */
    void loadImages() const;

    bool whiteLogo = true;
    mutable juce::Image headerImage, iconImage, logoImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraAboutWindow)
};
