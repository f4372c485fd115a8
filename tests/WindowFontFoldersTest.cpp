#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "VontraFonts.h"
#include "VontraStandaloneFilterWindow.h"
#include "WidgetTestSupport.h"

#include "support/ChildTestRun.h"
#include "support/FakeAudioDeviceType.h"
#include "support/StandaloneTesting.h"
#include "support/TolerateXErrors.h"

namespace juce
{
    // Kept by JUCE's font list as this build patches it (tools/juce-patches/font-list.patch).
    bool juce_haveSystemFontFoldersBeenScanned();
}

// The windows draw with the embedded typefaces only: reading every font file of
// the system for JUCE's list of installed fonts (100-200 ms) is not needed to
// open them. Each case runs in a process of its own, as the first window of a
// host's process or of the standalone program opens.

namespace
{
    const juce::String windowVariable { "KESTROVAN_FONT_FOLDERS_WINDOW" };
    const juce::String readLine { "font folders read: " };

    void showAndPaint (juce::Component& window)
    {
        window.setVisible (true);
        if (! window.isOnDesktop())
            window.addToDesktop (0);
        if (auto* peer = window.getPeer())
            peer->performAnyPendingRepaintsNow();
        EditorTestSupport::runMessages (300);
    }

    void openPluginWindow (juce::AudioProcessor::WrapperType wrapper)
    {
        EditorTestSupport::EditorFixture fixture (wrapper);
        fixture.processor->prepareToPlay (48000.0, 256);
        showAndPaint (fixture.openEditor());
    }

    /** The standalone program's window, with a working device and the input on,
        or with the strip above the editor saying that no device is open. */
    void openStandaloneWindow (bool withDevice)
    {
        WrapperTypeScope standalone (juce::AudioProcessor::wrapperType_Standalone);
        juce::PropertiesFile settings (juce::File ("~/.config/Kestrovan.settings"), StandaloneTesting::settingsOptions());
        settings.setValue ("shouldMuteInput", false);
        juce::VontraStandaloneFilterWindow window ("Kestrovan", juce::Colours::black, &settings, false);

        if (withDevice)
        {
            auto& devices = window.getPluginHolder()->deviceManager;
            devices.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (256));
            devices.setCurrentAudioDeviceType ("Fake", true);
            ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
            devices.dispatchPendingMessages();
        }

        showAndPaint (window);
    }

    /** Text in an installed font still finds it once an embedded typeface has made the list. */
    void drawInstalledFontAfterAnEmbeddedOne()
    {
        EXPECT_GT (VontraFonts::makeEmbeddedFont ("LatoRegular_ttf").getStringWidthFloat ("Kestrovan"), 0.0f);
        EXPECT_FALSE (juce::juce_haveSystemFontFoldersBeenScanned());
        EXPECT_FALSE (juce::Font::findAllTypefaceNames().isEmpty());
        EXPECT_GT (juce::Font (14.0f).getStringWidthFloat ("Kestrovan"), 0.0f);
    }

    /** What the child does before it reports whether the folders were read. */
    void openWindow (const juce::String& window)
    {
        if (window == "plug-in")
            openPluginWindow (juce::AudioProcessor::wrapperType_VST3);
        else if (window == "standalone editor")
            openPluginWindow (juce::AudioProcessor::wrapperType_Standalone);
        else if (window == "standalone window")
            openStandaloneWindow (true);
        else if (window == "standalone window without a device")
            openStandaloneWindow (false);
        else if (window == "installed font after an embedded one")
            drawInstalledFontAfterAnEmbeddedOne();
        else
            FAIL() << "unknown window " << window;
    }
}

TEST (WindowFontFolders, ChildOpensOneWindow)
{
    const auto window = ChildTestRun::getWork (windowVariable);
    if (window.isEmpty())
        GTEST_SKIP() << "runs only as the child of FirstWindowOfAProcessReadsNoFontFolder";

    tolerateXErrors();
    ASSERT_FALSE (juce::juce_haveSystemFontFoldersBeenScanned());
    // Its window shows over the display that the other tests share: tests
    // that read the screen must not find it over theirs.
    WidgetTestSupport::PointerLock displayLock;
    openWindow (window);
    ChildTestRun::announce (readLine + (juce::juce_haveSystemFontFoldersBeenScanned() ? "yes" : "no"));
}

TEST (WindowFontFolders, FirstWindowOfAProcessReadsNoFontFolder)
{
    struct Case
    {
        const char* window;
        bool foldersRead;
    };

    const Case cases[] = {
        { "plug-in", false },
        { "standalone editor", false },
        { "standalone window", false },
        // The strip above the editor writes in JUCE's default font, one of the
        // installed fonts: the list is read then.
        { "standalone window without a device", true },
        { "installed font after an embedded one", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.window);
        ChildTestRun child ("WindowFontFolders.ChildOpensOneWindow", windowVariable, c.window);
        ASSERT_TRUE (child.hasStarted());
        ASSERT_TRUE (child.waitForExit (120000));
        EXPECT_TRUE (child.getOutput().contains (readLine + (c.foldersRead ? "yes" : "no"))) << child.getOutput();
        EXPECT_EQ (child.getExitCode(), 0u) << child.getOutput();
    }
}
