#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "EmbeddedImages.h"
#include "VontraAboutWindow.h"
#include "WidgetTestSupport.h"
#include "support/FakeDesktopOpener.h"

using namespace WidgetTestSupport;

namespace
{
    /** The product window of one deliverable with its About window open. */
    struct AboutFixture
    {
        explicit AboutFixture (juce::AudioProcessor::WrapperType wrapper) : fixture (wrapper)
        {
            editor.aboutButton.triggerClick();
            EditorTestSupport::runMessages (20);
        }

        /** A child's float bounds relative to the window's own float rectangle. */
        juce::Rectangle<float> boundsOf (const FloatPrecision& child) const
        {
            return child.getFloatBounds() - window.getLocalFloatBounds().getPosition();
        }

        EditorTestSupport::EditorFixture fixture;
        Editor& editor = fixture.openEditor();
        VontraAboutWindow& window = editor.aboutWindow;
    };
}

TEST (AboutWindow, FiguresFollowTheEditorHeightAndTheVstNoticeLiftsTheFooter)
{
    for (const auto vstBuild : { false, true })
    {
        SCOPED_TRACE (vstBuild ? "VST3" : "standalone");
        AboutFixture fixture (vstBuild ? juce::AudioProcessor::wrapperType_VST3 : juce::AudioProcessor::wrapperType_Standalone);
        auto& window = fixture.window;
        ASSERT_TRUE (window.isVisible());
        ASSERT_EQ (window.showVstNotice, vstBuild);
        // One step taller for each extra line: the credits, and the notice in the plug-in.
        EXPECT_NEAR (window.getFloatHeight(), (0.45f + (vstBuild ? 2.0f : 1.0f) * 0.075f) * 706.0f, 1.0e-3f);
        const auto b = 0.65f * 706.0f;
        const auto H = window.getFloatHeight();
        const auto lift = vstBuild ? 0.065f * b : 0.0f;
        ASSERT_NEAR (window.baseSize(), 458.9f, 0.01f);

        EXPECT_NEAR (window.getIconSize(), 91.78f, 0.01f);
        EXPECT_NEAR (window.getIconCentreY() - window.getFloatY(), 0.32f * b, 1.0e-3f);
        EXPECT_NEAR (window.getLogoHeight(), 0.05f * b, 1.0e-3f);
        EXPECT_NEAR (window.getLogoCentreY() - window.getFloatY(), H - 0.055f * b - lift, 1.0e-3f);

        const auto link = fixture.boundsOf (window.websiteLink);
        EXPECT_NEAR (link.getWidth(), 160.6f, 0.05f);
        EXPECT_NEAR (link.getHeight(), 22.9f, 0.05f);
        EXPECT_NEAR (link.getCentreX(), 0.5f * window.getFloatWidth(), 1.0e-3f);
        EXPECT_NEAR (link.getY(), H - 0.155f * b - lift, 1.0e-3f);

        const auto name = fixture.boundsOf (window.productNameLabel);
        EXPECT_NEAR (name.getY(), 0.062f * b, 1.0e-3f);
        EXPECT_NEAR (name.getHeight(), 0.08f * b, 1.0e-3f);
        EXPECT_NEAR (name.getWidth(), window.getFloatWidth(), 1.0e-3f);

        const auto version = fixture.boundsOf (window.versionLabel);
        EXPECT_NEAR (version.getY(), 0.1545f * b, 1.0e-3f);
        EXPECT_NEAR (version.getHeight(), 0.038f * b, 1.0e-3f);

        const auto maker = fixture.boundsOf (window.makerLabel);
        EXPECT_NEAR (maker.getCentreY(), H - 0.2f * b - lift, 1.0e-3f);
        EXPECT_NEAR (maker.getHeight(), 0.04f * b, 1.0e-3f);

        // The credits sit between the icon and the maker's line, every line at full height.
        const auto credit = fixture.boundsOf (window.creditLabel);
        EXPECT_GT (credit.getY(), window.getIconCentreY() - window.getFloatY() + 0.5f * window.getIconSize());
        EXPECT_LT (credit.getBottom(), maker.getY());
        const auto lines = juce::StringArray::fromLines (window.creditLabel.getText()).size();
        EXPECT_EQ (lines, 4);
        EXPECT_LE ((float) lines * window.creditLabel.getFont().getHeight(), credit.getHeight());

        EXPECT_EQ (window.vstNoticeLabel.isVisible(), vstBuild);
        if (vstBuild)
        {
            const auto notice = fixture.boundsOf (window.vstNoticeLabel);
            EXPECT_NEAR (notice.getBottom(), 0.97f * H, 1.0e-3f);
            EXPECT_NEAR (notice.getHeight(), 0.022f * b, 1.0e-3f);
            EXPECT_GT (notice.getY(), link.getBottom());
        }

        EXPECT_TRUE (saveScreenshot (fixture.editor.createComponentSnapshot (fixture.editor.getLocalBounds(), true, 1.0f),
                                     vstBuild ? "about-vst3.png" : "about-standalone.png"));
    }
}

TEST (AboutWindow, InAPortraitParentTheFiguresFollowItsWidth)
{
    juce::Component parent;
    parent.setSize (600, 900);
    VontraAboutWindow window;
    parent.addAndMakeVisible (window);
    window.setFloatBounds (10.0f, 10.0f, 500.0f, 400.0f);
    EXPECT_NEAR (window.baseSize(), 540.0f, 1.0e-3f);
    EXPECT_NEAR (window.getIconSize(), 108.0f, 1.0e-3f);
}

TEST (AboutWindow, ShowsTheProductVersionMakerAndHonestCredits)
{
    AboutFixture fixture (juce::AudioProcessor::wrapperType_Standalone);
    auto& window = fixture.window;

    EXPECT_EQ (window.productNameLabel.getText(), "Kestrovan");
    EXPECT_EQ (window.versionLabel.getText(), "v 0.9.5");
    EXPECT_EQ (window.makerLabel.getText(), "Vontra DSP " + juce::String (__DATE__).getLastCharacters (4));
    EXPECT_TRUE (window.makerLabel.getText().getLastCharacters (4).containsOnly ("0123456789"));

    // The tuner follows a published method; the credits claim nobody's code,
    // and name what the program is built with.
    const auto credits = window.creditLabel.getText();
    EXPECT_TRUE (credits.contains ("McLeod and Wyvill"));
    EXPECT_TRUE (credits.contains ("normalised square difference"));
    EXPECT_FALSE (credits.containsIgnoreCase ("code"));
    EXPECT_FALSE (credits.containsIgnoreCase ("MIT"));
    for (const auto* part : { "JUCE", "Rubber Band", "FFTW", "Lato", "Montserrat", "Exo 2", "OFL", "Roboto (Apache 2.0)" })
        EXPECT_TRUE (credits.contains (part)) << part;

    EXPECT_EQ (window.vstNoticeLabel.getText(),
               "VST is a trademark of Steinberg Media Technologies GmbH, registered in Europe and other countries");
    EXPECT_EQ (window.vstNoticeLabel.getParentComponent(), nullptr) << "the plug-in's editor adds it, the program's does not";

    EXPECT_TRUE (window.getLogoImage().isValid());
    EXPECT_EQ (window.getLogoImage(), getCachedImage ("vontra_logo_white"));
    window.setLogoVariant (false);
    EXPECT_EQ (window.getLogoImage(), getCachedImage ("vontra_logo_black"));
}

TEST (AboutWindow, TheLinkOpensTheMakersSiteWithoutAShellAndTheWindowStays)
{
    FakeDesktopOpener opener;
    AboutFixture fixture (juce::AudioProcessor::wrapperType_VST3);
    fixture.window.websiteLink.triggerClick();
    runMessages (20);

    EXPECT_EQ (opener.openedArguments (1), juce::StringArray ({ VontraAboutWindow::getWebsiteAddress() }));
    EXPECT_TRUE (VontraAboutWindow::getWebsiteAddress().startsWith ("https://"));
    EXPECT_TRUE (fixture.window.isVisible());
    EXPECT_TRUE (fixture.editor.veil.isVisible());
    EXPECT_EQ (fixture.window.websiteLink.linkText, juce::URL (VontraAboutWindow::getWebsiteAddress()).getDomain());
}

TEST (AboutWindow, ItsArtworkIsDecodedOnlyWhenItIsFirstShown)
{
    EditorTestSupport::EditorFixture fixture (juce::AudioProcessor::wrapperType_VST3);
    juce::ImageCache::releaseUnusedImages();
    auto& editor = fixture.openEditor();
    auto isDecoded = [] (const char* name) { return juce::ImageCache::getFromHashCode (getCachedImageKey (name)).isValid(); };

    // Built with the window, but hidden: nothing of it decoded yet.
    ASSERT_FALSE (editor.aboutWindow.isVisible());
    for (const auto* name : { "icon512", "half_octagon" })
        EXPECT_FALSE (isDecoded (name)) << name;

    editor.aboutButton.triggerClick();
    EditorTestSupport::runMessages (20);
    ASSERT_TRUE (editor.aboutWindow.isVisible());
    render (editor);
    for (const auto* name : { "icon512", "half_octagon" })
        EXPECT_TRUE (isDecoded (name)) << name;
}
