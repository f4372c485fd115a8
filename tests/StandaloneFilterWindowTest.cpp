/*
 * Tests the standalone window that hosts the Kestrovan processor: where it opens, what it writes
 * to the settings file when closed or left running, the notification strip above the editor, the
 * menu actions for reset and state files, and how the holder is found. Each test builds a window
 * over a PropertiesFile in a fresh temporary home, so values can be planted before the window
 * opens and read back afterwards. Mute changes, strip updates, periodic saves and dialog results
 * arrive through the message loop, so the helpers pump it and poll with waitUntil. The file-dialog
 * test drives JUCE's own dialog by finding its buttons.
 */
#include <gtest/gtest.h>

#include "VontraStandaloneFilterWindow.h"

#include "support/ComponentSearch.h"
#include "support/FakeAudioDeviceType.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/WrapperTypeScope.h"

namespace
{
    using StandaloneTesting::findParameter;
    using StandaloneTesting::settingsOptions;
    using StandaloneTesting::waitUntil;

    void runMessagesFor (int milliseconds)
    {
        // Runs the message loop for the given time so that queued asynchronous work gets handled.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** The open file dialog, as the user sees it. */
    juce::Component* waitForFileDialog()
    {
        juce::Component* dialog = nullptr;
        // Polls until the first modal component holds a FileBrowserComponent; a modal that is not
        // yet filled in is passed over. The last polled value, possibly null, is returned for the
        // caller to assert on.
        waitUntil ([&]
        {
            dialog = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            return dialog != nullptr && findChild<juce::FileBrowserComponent> (*dialog) != nullptr;
        });
        return dialog;
    }

    /** Types a file name into the open dialog and presses one of its buttons. */
    void answerFileDialog (const juce::String& fileName, const juce::String& buttonText)
    {
        auto* dialog = waitForFileDialog();
        ASSERT_NE (dialog, nullptr);

        // An empty name leaves the dialog's file name field untouched.
        if (fileName.isNotEmpty())
            findChild<juce::FileBrowserComponent> (*dialog)->setFileName (fileName);

        // The button is picked by its visible text, so "Save", "Open" and "Cancel" must match the
        // dialog's labels exactly.
        auto* button = findChild<juce::TextButton> (*dialog, [&] (juce::TextButton& b) { return b.getButtonText() == buttonText; });
        ASSERT_NE (button, nullptr);
        // Clicks only once the button is enabled, since a click on a disabled button does nothing.
        ASSERT_TRUE (waitUntil ([&] { return button->isEnabled(); }));
        button->triggerClick();
        // Waits until no modal component is left, so the caller's checks run after the dialog's
        // result has been handled.
        ASSERT_TRUE (waitUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    }

    class StandaloneFilterWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override { tolerateXErrors(); }

        std::unique_ptr<juce::VontraStandaloneFilterWindow> openWindow()
        {
            // Passes the fixture's settings, so everything the window reads and writes goes
            // through the test's own file.
            return std::make_unique<juce::VontraStandaloneFilterWindow> ("Kestrovan", juce::Colours::black,
                                                                         &settings, false);
        }

        /** Opens a device the test drives, as a working sound card would be. */
        static void openFakeDevice (juce::VontraStandaloneFilterWindow& window)
        {
            auto& devices = window.getPluginHolder()->deviceManager;
            // Registers a fake device type with 256-sample blocks and makes it current; the
            // assertion fails the test if no device opened.
            devices.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (256));
            devices.setCurrentAudioDeviceType ("Fake", true);
            ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
        }

        /** The text of the strip above the editor, or nothing while it is hidden. */
        static juce::String stripText (juce::VontraStandaloneFilterWindow& window)
        {
            // Searches the whole content tree for the label named "notification"; its text only
            // counts while its parent strip is visible, so a hidden strip reads as empty.
            auto* label = findChild<juce::Label> (*window.getContentComponent(),
                                                  [] (juce::Label& l) { return l.getName() == "notification"; });
            return label != nullptr && label->getParentComponent()->isVisible() ? label->getText() : juce::String();
        }

        static bool isCentred (const juce::Component& window)
        {
            const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
            // Allows 4 pixels of slack around the primary display's usable-area centre, so
            // rounding of odd sizes still counts as centred.
            return window.getBounds().getCentre().getDistanceFrom (area.getCentre()) <= 4;
        }

        TemporaryHome home;
        WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        // The settings file lives in the temporary home's config folder, so no test sees another's
        // stored values.
        juce::PropertiesFile settings { home.getConfig().getChildFile ("Kestrovan.settings"), settingsOptions() };
    };
}

TEST_F (StandaloneFilterWindowTest, OpensAtTheStoredPositionOrCentred)
{
    // A null string leaves that key out of the settings; only the first case is expected at its
    // stored position, every other one centred.
    struct Case { const char* x; const char* y; bool atStoredPosition; };
    const Case cases[] = {
        { "200",   "150",   true },
        { nullptr, nullptr, false },  // first start
        { "300",   "-100",  false },
        { "-100",  "300",   false },
        { "300",   nullptr, false },
        // A screen that is no longer attached: centred rather than invisible.
        { "-5000", "-5000", false },
        { "9000",  "200",   false },
        // Positions whose sums overflow an int: read as no position at all.
        { "2147483647", "200", false },
        { "200", "2147483647", false },
        { "-2147483648", "-2147483648", false },
        { "99999999999999999999", "200", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x != nullptr ? c.x : "missing") + ", " + (c.y != nullptr ? c.y : "missing"));
        // Clearing before each case keeps a key from a previous case from leaking in.
        settings.clear();
        if (c.x != nullptr) settings.setValue ("windowX", c.x);
        if (c.y != nullptr) settings.setValue ("windowY", c.y);

        const auto window = openWindow();
        if (c.atStoredPosition)
        {
            // The stored strings are parsed the same way for the comparison: "200" and "150" give
            // the point (200, 150).
            EXPECT_EQ (window->getPosition(), juce::Point<int> (juce::String (c.x).getIntValue(), juce::String (c.y).getIntValue()));
        }
        else
        {
            EXPECT_TRUE (isCentred (*window)) << window->getBounds().toString();
        }
    }
}

TEST_F (StandaloneFilterWindowTest, StoresItsPositionAndTheHolderItsSettingsWhenClosed)
{
    // The planted position differs from the one set below, so the checks show closing overwrites
    // it.
    settings.setValue ("windowX", 210);
    settings.setValue ("windowY", 120);
    auto window = openWindow();
    window->setTopLeftPosition (240, 160);
    // Destroying the window is the close; the checks below rely on it writing the settings then.
    window = nullptr;

    EXPECT_EQ (settings.getIntValue ("windowX"), 240);
    EXPECT_EQ (settings.getIntValue ("windowY"), 160);
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
    // Expected true although nothing here set it, since input starts muted without a stored
    // switch.
    EXPECT_TRUE (settings.getBoolValue ("shouldMuteInput", false));
}

TEST_F (StandaloneFilterWindowTest, ShowsTheMutedStripAboveTheEditorOnlyWhileMuted)
{
    // Starts unmuted so the strip is hidden when the sizes are first measured.
    settings.setValue ("shouldMuteInput", false);
    const auto window = openWindow();
    ASSERT_NO_FATAL_FAILURE (openFakeDevice (*window));
    // Lets the device and editor layout settle before the editor is measured.
    runMessagesFor (50);
    auto* holder = window->getPluginHolder();
    auto* content = window->getContentComponent();
    auto* editor = holder->processor->getActiveEditor();
    ASSERT_NE (editor, nullptr);

    const auto editorHeight = editor->getHeight();
    // The strip is 4% of the editor height, truncated: an editor 400 pixels tall gives a 16-pixel
    // strip. The assertion guards against an editor so small that the strip rounds to zero.
    const auto stripHeight = (int) ((float) editorHeight * 0.04f);
    ASSERT_GT (stripHeight, 0);
    EXPECT_EQ (content->getHeight(), editorHeight);
    EXPECT_EQ (editor->getY(), 0);

    holder->shouldMuteInput = true;
    // Muting grows the content by exactly the strip and moves the editor down by it, without
    // resizing the editor itself.
    EXPECT_TRUE (waitUntil ([&] { return content->getHeight() == editorHeight + stripHeight; }));
    EXPECT_EQ (editor->getY(), stripHeight);
    EXPECT_EQ (editor->getHeight(), editorHeight);

    holder->shouldMuteInput = false;
    EXPECT_TRUE (waitUntil ([&] { return content->getHeight() == editorHeight; }));
    EXPECT_EQ (editor->getY(), 0);
}

TEST_F (StandaloneFilterWindowTest, TheStripSaysWhenNoAudioDeviceIsOpenUntilOneIs)
{
    settings.setValue ("shouldMuteInput", false);
    const auto window = openWindow();
    auto* holder = window->getPluginHolder();

    // No JACK server, a busy card: nothing opens.
    holder->deviceManager.closeAudioDevice();
    // With no device open the strip must report it, even though input is unmuted.
    EXPECT_TRUE (waitUntil ([&] { return stripText (*window).contains ("No audio device"); })) << stripText (*window);

    ASSERT_NO_FATAL_FAILURE (openFakeDevice (*window));
    // Opening a device hides the strip again, and muting below brings it back with its own
    // message.
    EXPECT_TRUE (waitUntil ([&] { return stripText (*window).isEmpty(); })) << stripText (*window);

    holder->shouldMuteInput = true;
    EXPECT_TRUE (waitUntil ([&] { return stripText (*window).contains ("Input muted"); })) << stripText (*window);
}

TEST_F (StandaloneFilterWindowTest, TheSessionReachesTheSettingsSecondsAfterItChangesWithoutAQuit)
{
    const auto window = openWindow();
    auto* holder = window->getPluginHolder();
    auto* mid = findParameter (*holder->processor, "kestrovan-mid");
    mid->setValueNotifyingHost (0.875f);
    // Position, parameter and mute switch all differ from the fresh settings, so each must be
    // written by the running window.
    window->setTopLeftPosition (230, 170);
    holder->shouldMuteInput = false;

    juce::MemoryBlock expected;
    // The expected state is taken after the changes and compared to the stored filterState as
    // base64.
    holder->processor->getStateInformation (expected);

    // Nobody closes the window: a kill would come next.
    const auto stored = [&]
    {
        // The mute check reads with a default of true, so a missing key or a true value both fail.
        return settings.getValue ("filterState") == expected.toBase64Encoding()
            && settings.getIntValue ("windowX") == 230 && settings.getIntValue ("windowY") == 170
            && settings.containsKey ("shouldMuteInput") && ! settings.getBoolValue ("shouldMuteInput", true);
    };

    // Polls up to 300 times for 10 ms each, so the settings must catch up within about three
    // seconds.
    for (int attempt = 0; attempt < 300 && ! stored(); ++attempt)
        runMessagesFor (10);

    EXPECT_TRUE (stored());
}

TEST_F (StandaloneFilterWindowTest, ResetGivesANewProcessorAtItsDefaultsAndForgetsTheStoredState)
{
    const auto window = openWindow();
    auto* holder = window->getPluginHolder();
    findParameter (*holder->processor, "kestrovan-mid")->setValueNotifyingHost (0.875f);
    // Saving first makes a stored state exist, so the reset can be seen to remove it.
    holder->savePluginState();
    ASSERT_TRUE (settings.containsKey ("filterState"));

    // Menu result 4 is the reset item.
    window->handleMenuResult (4);

    // The processor is read again after the reset instead of reusing the earlier pointer.
    auto* processor = holder->processor.get();
    ASSERT_NE (processor, nullptr);
    auto* mid = findParameter (*processor, "kestrovan-mid");
    EXPECT_FLOAT_EQ (mid->getValue(), mid->getDefaultValue());
    EXPECT_FALSE (settings.containsKey ("filterState"));
    // The player must drive the new processor, and its editor must sit in the window's content.
    EXPECT_EQ (holder->player.getCurrentProcessor(), processor);
    EXPECT_NE (processor->getActiveEditor(), nullptr);
    EXPECT_EQ (window->getContentComponent()->getChildren().contains (processor->getActiveEditor()), true);
}

TEST_F (StandaloneFilterWindowTest, UnknownMenuResultsAndTheAudioSettingsItemChangeNothing)
{
    const auto window = openWindow();
    auto* processor = window->getPluginHolder()->processor.get();

    // Only the processor's identity is checked afterwards, so none of these results may replace
    // it.
    for (const auto result : { 1, 0, 5, -1 })
        window->handleMenuResult (result);

    EXPECT_EQ (window->getPluginHolder()->processor.get(), processor);
}

TEST_F (StandaloneFilterWindowTest, TheSettingsWindowFindsTheHolderOnlyInTheStandaloneProgram)
{
    // Before any window exists there is no holder to find.
    EXPECT_EQ (juce::VontraStandalonePluginHolder::getInstance(), nullptr);

    const auto window = openWindow();
    EXPECT_EQ (juce::VontraStandalonePluginHolder::getInstance(), window->getPluginHolder());

    // With the wrapper type switched to VST3, the lookup gives null even while the window still
    // exists.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;
    EXPECT_EQ (juce::VontraStandalonePluginHolder::getInstance(), nullptr);
}

TEST_F (StandaloneFilterWindowTest, TheOptionsButtonHasNoHeightUnderTheNativeTitleBar)
{
    const auto window = openWindow();
    window->setUsingNativeTitleBar (true);

    juce::TextButton* options = nullptr;
    // Searches only the window's direct children for the button labelled "Options".
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Options")
            options = button;

    ASSERT_NE (options, nullptr);
    // Under the native title bar the button still exists but has zero height.
    EXPECT_EQ (options->getHeight(), 0);
}

TEST_F (StandaloneFilterWindowTest, StateFilesFromTheMenuHoldTheProcessorStateAndCancellingWritesNothing)
{
    // The test needs JUCE's own dialog, whose buttons it can find and click.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own file dialog is installed: it cannot be driven from here";

    const auto window = openWindow();
    auto* holder = window->getPluginHolder();
    auto* mid = findParameter (*holder->processor, "kestrovan-mid");
    mid->setValueNotifyingHost (0.875f);
    const auto saved = mid->getValue();
    const auto stateFile = home.getDocuments().getChildFile ("my state");

    // Menu item 2 saves the state through the dialog, and item 3 below opens one.
    window->handleMenuResult (2);
    answerFileDialog (stateFile.getFileName(), "Save");
    ASSERT_TRUE (stateFile.existsAsFile());
    // The saved file's full path is remembered under lastStateFile.
    EXPECT_EQ (settings.getValue ("lastStateFile"), stateFile.getFullPathName());

    juce::MemoryBlock expected;
    holder->processor->getStateInformation (expected);
    juce::MemoryBlock written;
    ASSERT_TRUE (stateFile.loadFileAsData (written));
    // The file must hold exactly the bytes getStateInformation gives.
    EXPECT_EQ (written, expected);

    // Returns mid to its default so that the saved value can only come back from the file.
    mid->setValueNotifyingHost (mid->getDefaultValue());
    window->handleMenuResult (3);
    answerFileDialog (stateFile.getFileName(), "Open");
    EXPECT_FLOAT_EQ (mid->getValue(), saved);

    // Cancelled dialogs leave the files and the remembered file as they were.
    const auto filesBefore = home.getDocuments().findChildFiles (juce::File::findFiles, false).size();
    // Both the save item and the open item are cancelled once each.
    for (const auto item : { 2, 3 })
    {
        window->handleMenuResult (item);
        answerFileDialog ("another state", "Cancel");
    }
    EXPECT_EQ (home.getDocuments().findChildFiles (juce::File::findFiles, false).size(), filesBefore);
    EXPECT_EQ (settings.getValue ("lastStateFile"), stateFile.getFullPathName());
}
