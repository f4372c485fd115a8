#include <gtest/gtest.h>

#include <thread>

#include "Editor.h"
#include "PresetBarFactory.h"
#include "PresetFileName.h"
#include "PresetManagerComponent.h"
#include "Processor.h"
#include "SharedPresetList.h"
#include "WebsiteNewsManager.h"
#include "WidgetTestSupport.h"
#include "support/PresetTestHelpers.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

using namespace PresetTestHelpers;
using namespace WidgetTestSupport;

namespace
{
    /** Runs the message loop until everything posted so far, and the preset
        manager's next update of its bar, have been handled. */
    void settle()
    {
        for (int round = 0; round < 2; ++round)
        {
            auto done = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([done] { *done = true; });
            for (int i = 0; i < 1000 && ! done->load(); ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (StateAndPresetManager::barUpdateIntervalMs + 10);
        }
    }

    /** A preset file as a user copying presets into the folder would leave it. */
    void writePreset (const juce::String& name, float gain)
    {
        juce::XmlElement state ("PARAMETERS");
        state.setAttribute ("PresetName", name);
        auto* param = state.createNewChildElement ("PARAM");
        param->setAttribute ("id", "kestrovan-gain");
        param->setAttribute ("value", gain);
        writePresetFile (name + ".xml", state);
    }

    /** The product window of one plug-in instance, opened as a host opens it. */
    struct Window
    {
        Window() : processor (std::make_unique<Processor>())
        {
            editor.reset (dynamic_cast<Editor*> (processor->createEditorIfNeeded()));
            auto& bar = *editor->presetBar;
            const auto editorsOwn = bar.onPresetChanged;
            bar.onPresetChanged = [this, editorsOwn] { ++presetChanges; editorsOwn(); };
        }

        ~Window()
        {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
            processor.reset();
        }

        std::unique_ptr<Processor> processor;
        std::unique_ptr<Editor> editor;
        int presetChanges = 0;
    };

    struct PresetBar : ::testing::Test
    {
        TemporaryHome home;
        WrapperTypeScope wrapper { juce::AudioProcessor::wrapperType_VST3 };
        std::unique_ptr<Window> window;
        Processor* processor = nullptr;
        Editor* editor = nullptr;

        /** Starts an instance with the given preset files already in the folder, and opens its window. */
        void start (const juce::StringArray& presetNames = {})
        {
            float gain = 1.0f;
            for (const auto& name : presetNames)
                writePreset (name, gain++);

            window = std::make_unique<Window>();
            processor = window->processor.get();
            editor = window->editor.get();
            settle();
        }

        void TearDown() override
        {
            window.reset();
            settle();
        }

        void clickVeil() { editor->veil.mouseDown (mouseEvent (editor->veil, leftButton)); }

        /** Lets the window's delayed news check, which may write the settings
            files, run before a test looks at what else gets written. */
        void waitForTheNewsCheck()
        {
            auto done = std::make_shared<std::atomic<bool>> (false);
            juce::Timer::callAfterDelay (WebsiteNewsManager::checkDelayMs + 50, [done] { *done = true; });
            ASSERT_TRUE (dispatchUntil ([done] { return done->load(); }));
            settle();
        }

        PresetManagerComponent& bar() { return *editor->presetBar; }
        StateAndPresetManager& manager() { return processor->presetManager; }

        juce::StringArray menuItems()
        {
            juce::StringArray items;
            for (int i = 0; i < bar().presetMenu.getNumItems(); ++i)
                items.add (bar().presetMenu.getItemText (i));
            return items;
        }

        void click (juce::Button& button)
        {
            button.triggerClick();
            settle();
        }

        /** Loads a listed preset the way a user picks it in the menu. */
        void pick (const juce::String& name)
        {
            bar().presetMenu.setText (name, juce::sendNotificationAsync);
            settle();
            ASSERT_EQ (manager().getCurrentPresetName(), name);
        }

        /** Back to no preset, as a host session without a preset name leaves it. */
        void showDefault()
        {
            const auto blob = blobOf (juce::String ("<PARAMETERS PresetName=\"\" presetWasModified=\"0\"/>"));
            manager().setState (blob.getData(), (int) blob.getSize(), true);
            bar().refreshPresetList();
            settle();
            ASSERT_EQ (manager().getCurrentPresetName(), "Default");
        }

        /** Turns a knob: the preset becomes modified. */
        void tweak (float gain = 7.5f)
        {
            setPlainValue (*processor, "kestrovan-gain", gain);
            EXPECT_TRUE (dispatchUntil ([this] { return bar().getPresetMenuText() == manager().getCurrentPresetName(); }));
            settle();
        }

        /** SAVE in the bar, which is there to click once the preset is modified. */
        SaveComponent& openSaveDialog()
        {
            EXPECT_TRUE (bar().saveButton.isEnabled());
            click (bar().saveButton);
            EXPECT_TRUE (bar().saveOpen);
            return *bar().getSaveDialog();
        }

        juce::File presetFile (const juce::String& name) { return presetsFolder().getChildFile (name + ".xml"); }
    };

    void typeInto (juce::TextEditor& field, const juce::String& text)
    {
        for (auto character : text)
            field.keyPressed (juce::KeyPress ((int) character, {}, character));
    }

    juce::File screenshotFile (const juce::String& name)
    {
        const auto folder = juce::File (KESTROVAN_BINARY_DIR).getChildFile ("screenshots");
        folder.createDirectory();
        return folder.getChildFile (name + ".png");
    }

    void writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
}

//==============================================================================
TEST_F (PresetBar, ArrowsWrapAroundTheListFromTheShownName)
{
    start ({ "Clean", "Crunch", "Lead" });
    ASSERT_EQ (menuItems(), juce::StringArray ({ "Clean", "Crunch", "Lead" }));

    struct Case { juce::String shown; bool next; juce::String expected; };
    const Case cases[] = {
        { "Lead", true, "Clean" },      { "Clean", false, "Lead" },
        { "Crunch*", true, "Lead" },    { "Crunch*", false, "Clean" },
        { "Default", true, "Clean" },   { "Default", false, "Lead" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown + (c.next ? " next" : " previous"));
        if (c.shown == "Default")
            showDefault();
        else
        {
            pick (c.shown.upToFirstOccurrenceOf ("*", false, false));
            if (c.shown.endsWith ("*"))
                tweak();
        }
        ASSERT_EQ (bar().getPresetMenuText(), c.shown);
        if (c.shown != "Lead" && c.shown != "Clean")
        {
            ASSERT_EQ (bar().presetMenu.getSelectedId(), 0) << "no item stands for a marked name or Default";
        }

        click (c.next ? bar().nextButton : bar().previousButton);

        EXPECT_EQ (manager().getCurrentPresetName(), c.expected);
        EXPECT_EQ (bar().getPresetMenuText(), c.expected);
        EXPECT_TRUE (bar().previousButton.isEnabled());
        EXPECT_TRUE (bar().nextButton.isEnabled());
        // A load leaves nothing to save and the loaded preset deletable.
        EXPECT_FALSE (bar().saveButton.isEnabled());
        EXPECT_TRUE (bar().deleteButton.isEnabled());
    }
}

TEST_F (PresetBar, TheMenuHoldsOneUserEntryThatOpensThePresets)
{
    start ({ "Clean", "Crunch" });
    auto* root = bar().presetMenu.getRootMenu();
    ASSERT_EQ (root->getNumItems(), 1);

    juce::PopupMenu::MenuItemIterator entries (*root);
    ASSERT_TRUE (entries.next());
    const auto& entry = entries.getItem();
    EXPECT_EQ (entry.text, "User_category");
    EXPECT_TRUE (entry.isEnabled);
    ASSERT_NE (entry.subMenu, nullptr);

    juce::StringArray texts;
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator items (*entry.subMenu); items.next();)
    {
        texts.add (items.getItem().text);
        ids.add (items.getItem().itemID);
    }
    EXPECT_EQ (texts, juce::StringArray ({ "Clean", "Crunch" }));
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 2 }));

    // Shown as "User" with a chevron; an empty list shows "User" with nothing to open.
    EXPECT_EQ (DorvoPresetComboBoxLookAndFeel::getShownItemText ("User_category"), "User");
    EXPECT_TRUE (DorvoPresetComboBoxLookAndFeel::isCategory ("User_category"));
    EXPECT_FALSE (DorvoPresetComboBoxLookAndFeel::isCategory ("User"));

    ASSERT_TRUE (manager().loadPreset ("Clean"));
    manager().deleteCurrentPreset();
    ASSERT_TRUE (manager().loadPreset ("Crunch"));
    manager().deleteCurrentPreset();
    bar().refreshPresetList();
    juce::PopupMenu::MenuItemIterator emptyEntries (*bar().presetMenu.getRootMenu());
    ASSERT_TRUE (emptyEntries.next());
    EXPECT_EQ (emptyEntries.getItem().text, "User");
    EXPECT_FALSE (emptyEntries.getItem().isEnabled);
    EXPECT_EQ (emptyEntries.getItem().subMenu->getNumItems(), 0);
    EXPECT_FALSE (emptyEntries.next());
}

TEST_F (PresetBar, NothingSelectedShowsDefaultAndNoChoicesShowsNoPresets)
{
    start();
    auto& menu = bar().presetMenu;
    EXPECT_EQ (menu.getTextWhenNothingSelected(), "Default");
    EXPECT_EQ (menu.getTextWhenNoChoicesAvailable(), "No Presets");
    EXPECT_EQ (menu.getSelectedId(), 0);

    // An empty menu text is drawn exactly as the text "Default" would be.
    menu.showTextWithoutSelecting ({});
    const auto empty = render (menu);
    menu.showTextWithoutSelecting ("Default");
    const auto shown = render (menu);
    int differing = 0, lit = 0;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            differing += empty.getPixelAt (x, y) != shown.getPixelAt (x, y) ? 1 : 0;
            lit += shown.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
    EXPECT_GT (lit, 20);
}

TEST_F (PresetBar, LongNamesAreShortenedInTheMiddle)
{
    const auto font = VontraFonts::getSharedInstance()->get (25).withHeight (12.0f);
    const juce::String name ("Friday Night Crunch With The Big Fuzz");
    const auto n = name.length();

    EXPECT_EQ (DorvoPresetComboBoxLookAndFeel::shortenInTheMiddle ("Clean", font, 200.0f), "Clean");
    EXPECT_EQ (DorvoPresetComboBoxLookAndFeel::shortenInTheMiddle (name, font, 1.0f), "...");

    for (const auto width : { 60.0f, 120.0f, 180.0f })
    {
        SCOPED_TRACE (width);
        const auto shortened = DorvoPresetComboBoxLookAndFeel::shortenInTheMiddle (name, font, width);
        ASSERT_TRUE (shortened.contains ("..."));
        const auto head = shortened.upToFirstOccurrenceOf ("...", false, false);
        const auto tail = shortened.fromFirstOccurrenceOf ("...", false, false);
        // k characters more are dropped on each side of the middle than the form before it.
        const auto k = n / 2 - 1 - head.length();
        EXPECT_EQ (head, name.substring (0, n / 2 - (k + 1)));
        EXPECT_EQ (tail, name.substring (n / 2 + 1 + k));
        EXPECT_LE (font.getStringWidthFloat (shortened), width);
        if (k > 0)
        {
            EXPECT_GT (font.getStringWidthFloat (name.substring (0, n / 2 - k) + "..." + name.substring (n / 2 + k)), width);
        }
    }

    // The menu draws a long name as the shortened form that fits it.
    start();
    auto& menu = bar().presetMenu;
    const auto longName = name + " And Everything Else On The Board";
    menu.showTextWithoutSelecting (longName);
    const auto drawn = render (menu);
    const auto h = menu.getFloatHeight();
    const auto fitted = DorvoPresetComboBoxLookAndFeel::shortenInTheMiddle (
        longName, VontraFonts::getSharedInstance()->get (25).withHeight (0.52f * h), menu.getFloatWidth() - 0.04f * h);
    ASSERT_NE (fitted, longName);
    menu.showTextWithoutSelecting (fitted);
    const auto expected = render (menu);
    int differing = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

//==============================================================================
TEST_F (PresetBar, TheSaveDialogStartsWithTheNameBeforeTheMarkAndNeedsAName)
{
    start ({ "Crunch" });
    pick ("Crunch");
    tweak();
    ASSERT_EQ (bar().getPresetMenuText(), "Crunch*");

    auto& dialog = openSaveDialog();
    EXPECT_TRUE (editor->veil.isVisible());
    EXPECT_EQ (dialog.getParentComponent(), editor);
    EXPECT_EQ (dialog.nameField.getText(), "Crunch");
    EXPECT_TRUE (dialog.saveButton.isEnabled());

    // An empty field cannot be confirmed, neither by SAVE nor by Return.
    dialog.nameField.selectAll();
    dialog.nameField.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    settle();
    EXPECT_TRUE (dialog.nameField.isEmpty());
    EXPECT_FALSE (dialog.saveButton.isEnabled());
    EXPECT_EQ (dialog.nameField.getTextToShowWhenEmpty(), "Preset Name");
    dialog.confirm();
    dialog.nameField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ (bar().getSaveDialog(), &dialog);
    EXPECT_TRUE (bar().saveOpen);

    // Typing stops at 35 characters.
    typeInto (dialog.nameField, juce::String::repeatedString ("x", 40));
    settle();
    EXPECT_EQ (dialog.nameField.getText().length(), VontraTextEditor::maximumLength);
    EXPECT_TRUE (dialog.saveButton.isEnabled());

    click (dialog.cancelButton);
    EXPECT_EQ (bar().getSaveDialog(), nullptr);
    EXPECT_FALSE (bar().saveOpen);
    EXPECT_FALSE (editor->veil.isVisible());
    EXPECT_EQ (manager().getCurrentPresetName(), "Crunch*");

    // With nothing selected the dialog offers "Default".
    showDefault();
    bar().openSavePopup();
    ASSERT_NE (bar().getSaveDialog(), nullptr);
    EXPECT_EQ (bar().getSaveDialog()->nameField.getText(), "Default");
}

TEST_F (PresetBar, ReturnSavesLikeSaveAndClosesTheDialog)
{
    start ({ "Clean" });
    pick ("Clean");
    tweak (3.0f);
    ASSERT_TRUE (bar().undoButton.isEnabled() || dispatchUntil ([&] { return bar().undoButton.isEnabled(); }));

    auto& dialog = openSaveDialog();
    dialog.nameField.clear();
    typeInto (dialog.nameField, "Warm Lead");
    dialog.nameField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    settle();

    EXPECT_EQ (bar().getSaveDialog(), nullptr);
    EXPECT_FALSE (bar().saveOpen);
    EXPECT_FALSE (editor->veil.isVisible());
    ASSERT_TRUE (presetFile ("Warm Lead").existsAsFile());
    EXPECT_EQ (manager().getCurrentPresetName(), "Warm Lead");
    EXPECT_EQ (bar().getPresetMenuText(), "Warm Lead");
    EXPECT_EQ (menuItems(), juce::StringArray ({ "Clean", "Warm Lead" }));

    // Saved: nothing to save, the new preset deletable, and undo and redo
    // off although the history is still there.
    EXPECT_FALSE (bar().saveButton.isEnabled());
    EXPECT_TRUE (bar().deleteButton.isEnabled());
    EXPECT_TRUE (manager().getUndoManager().canUndo());
    EXPECT_FALSE (bar().undoButton.isEnabled());
    EXPECT_FALSE (bar().redoButton.isEnabled());

    pick ("Clean");
    click (bar().nextButton);
    EXPECT_NEAR (plainValue (*processor, "kestrovan-gain"), 3.0f, 1.0e-3f);
}

TEST_F (PresetBar, UnsafeNamesAreRefusedWithTheReasonAndNothingIsWrittenAnywhere)
{
    start ({ "Crunch" });
    pick ("Crunch");
    tweak();
    waitForTheNewsCheck();
    const auto before = snapshotFiles (home.getHome());
    auto& dialog = openSaveDialog();

    for (const juce::String name : { "../Escape", "Sub/Folder", "/etc/Amp", "..", ".", "~Home", "Tab\tName",
                                     "Line\nBreak" })
    {
        SCOPED_TRACE (name.quoted());
        dialog.setPresetName (name);
        ASSERT_TRUE (dialog.saveButton.isEnabled());
        click (dialog.saveButton);

        ASSERT_EQ (bar().getSaveDialog(), &dialog);
        EXPECT_TRUE (bar().saveOpen);
        EXPECT_EQ (dialog.getShownFailure(), PresetFileName::validate (name).getErrorMessage());
        EXPECT_TRUE (dialog.getShownFailure().isNotEmpty());
        EXPECT_EQ (snapshotFiles (home.getHome()), before);
        EXPECT_FALSE (juce::File ("/etc/Amp.xml").exists());
        EXPECT_EQ (bar().getPresetMenuText(), "Crunch*");
        EXPECT_TRUE (manager().modified);
    }

    // Typing clears the reason.
    typeInto (dialog.nameField, "x");
    settle();
    EXPECT_TRUE (dialog.getShownFailure().isEmpty());
}

TEST_F (PresetBar, AFailedSaveKeepsTheDialogOpenWithTheReasonAndKeepsTheMark)
{
    start ({ "Crunch" });
    pick ("Crunch");
    tweak();
    // Something that is not a preset file stands where the new preset would go.
    ASSERT_TRUE (presetFile ("Lead").createDirectory());

    auto& dialog = openSaveDialog();
    dialog.setPresetName ("Lead");
    click (dialog.saveButton);

    ASSERT_EQ (bar().getSaveDialog(), &dialog);
    EXPECT_TRUE (dialog.getShownFailure().contains ("Lead.xml"));
    EXPECT_TRUE (editor->veil.isVisible());
    EXPECT_EQ (manager().getCurrentPresetName(), "Crunch*");
    EXPECT_EQ (bar().getPresetMenuText(), "Crunch*");
    EXPECT_TRUE (bar().saveButton.isEnabled());
    EXPECT_EQ (menuItems(), juce::StringArray ({ "Crunch" }));
}

//==============================================================================
TEST_F (PresetBar, DeletingWhileModifiedShowsWhyNothingWasDeleted)
{
    start ({ "Crunch" });
    pick ("Crunch");
    tweak();
    ASSERT_TRUE (bar().deleteButton.isEnabled());

    click (bar().deleteButton);
    auto* dialog = bar().getDeleteDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (editor->veil.isVisible());
    click (dialog->deleteButton);

    ASSERT_EQ (bar().getDeleteDialog(), dialog);
    EXPECT_TRUE (dialog->getShownFailure().contains ("unsaved changes"));
    EXPECT_TRUE (presetFile ("Crunch").existsAsFile());
    EXPECT_EQ (menuItems(), juce::StringArray ({ "Crunch" }));

    click (dialog->cancelButton);
    EXPECT_EQ (bar().getDeleteDialog(), nullptr);
    EXPECT_FALSE (bar().deleteOpen);
    EXPECT_FALSE (editor->veil.isVisible());
}

TEST_F (PresetBar, DeletingRemovesThePresetAndShowsDefault)
{
    start ({ "Clean", "Crunch" });
    pick ("Crunch");

    click (bar().deleteButton);
    click (bar().getDeleteDialog()->deleteButton);

    EXPECT_EQ (bar().getDeleteDialog(), nullptr);
    EXPECT_FALSE (bar().deleteOpen);
    EXPECT_FALSE (editor->veil.isVisible());
    EXPECT_FALSE (presetFile ("Crunch").exists());
    EXPECT_TRUE (presetFile ("Clean").existsAsFile());
    EXPECT_EQ (menuItems(), juce::StringArray ({ "Clean" }));
    EXPECT_EQ (manager().getCurrentPresetName(), "Default");
    EXPECT_EQ (bar().getPresetMenuText(), "Default");
    EXPECT_EQ (bar().presetMenu.getSelectedId(), 0);
    EXPECT_FALSE (bar().deleteButton.isEnabled());
    EXPECT_FALSE (bar().undoButton.isEnabled());
    EXPECT_FALSE (bar().redoButton.isEnabled());
}

TEST_F (PresetBar, TheEditorClosesOpenDialogsWithoutSavingOrDeleting)
{
    start ({ "Crunch" });
    pick ("Crunch");
    tweak();
    waitForTheNewsCheck();
    const auto before = snapshotFiles (home.getHome());

    openSaveDialog().setPresetName ("Other");
    clickVeil();
    EXPECT_EQ (bar().getSaveDialog(), nullptr);
    EXPECT_FALSE (bar().saveOpen);

    click (bar().deleteButton);
    clickVeil();
    EXPECT_EQ (bar().getDeleteDialog(), nullptr);
    EXPECT_FALSE (bar().deleteOpen);

    settle();
    EXPECT_EQ (snapshotFiles (home.getHome()), before);
    EXPECT_FALSE (editor->veil.isVisible());
    EXPECT_EQ (manager().getCurrentPresetName(), "Crunch*");
}

//==============================================================================
TEST_F (PresetBar, ArrowsStayUsableWithAnEmptyListAndAfterAFileWentMissing)
{
    start();
    click (bar().nextButton);
    EXPECT_TRUE (bar().nextButton.isEnabled());
    EXPECT_TRUE (bar().previousButton.isEnabled());
    EXPECT_EQ (manager().getCurrentPresetName(), "Default");

    // Presets appear: the arrows step through them.
    tweak (1.0f);
    auto& dialog = openSaveDialog();
    dialog.setPresetName ("Clean");
    click (dialog.saveButton);
    tweak (2.0f);
    auto& second = openSaveDialog();
    second.setPresetName ("Lead");
    click (second.saveButton);
    click (bar().nextButton);
    EXPECT_EQ (manager().getCurrentPresetName(), "Clean");

    // A listed file removed behind the program's back loads nothing: the bar
    // stays on the preset still loaded and says why; the arrows still work.
    ASSERT_TRUE (presetFile ("Lead").deleteFile());
    click (bar().nextButton);
    EXPECT_EQ (bar().getPresetMenuText(), "Clean");
    EXPECT_TRUE (bar().getShownLoadFailure().contains ("Lead")) << bar().getShownLoadFailure();
    EXPECT_TRUE (bar().nextButton.isEnabled());
    EXPECT_TRUE (bar().previousButton.isEnabled());
    click (bar().nextButton);
    EXPECT_EQ (manager().getCurrentPresetName(), "Clean");
}

TEST_F (PresetBar, APresetThatCannotBeLoadedLeavesTheBarOnTheLoadedOneAndDeleteActsOnlyOnWhatIsShown)
{
    // A stray byte at the end of its XML makes the file fail the check when it is loaded.
    {
        juce::XmlElement state ("PARAMETERS");
        state.setAttribute ("PresetName", "B damaged");
        juce::MemoryBlock text;
        text.append (state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toRawUTF8(),
                     state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).getNumBytesAsUTF8());
        text.append ("\xff", 1);
        const auto blob = blobOf (text);
        presetsFolder().createDirectory();
        ASSERT_TRUE (presetFile ("B damaged").replaceWithData (blob.getData(), blob.getSize()));
    }
    start ({ "A good", "C good" });
    ASSERT_EQ (menuItems(), juce::StringArray ({ "A good", "B damaged", "C good" }));
    pick ("A good");

    struct Case { bool byArrow; };
    for (const auto c : { Case { true }, Case { false } })
    {
        SCOPED_TRACE (c.byArrow ? "next arrow" : "menu");
        if (c.byArrow)
            click (bar().nextButton);
        else
            bar().presetMenu.setText ("B damaged", juce::sendNotificationAsync);
        settle();

        EXPECT_EQ (manager().getCurrentPresetName(), "A good");
        EXPECT_EQ (bar().getPresetMenuText(), "A good");
        EXPECT_EQ (bar().getShownPresetName(), manager().getPresetName());
        EXPECT_TRUE (bar().getShownLoadFailure().contains ("B damaged")) << bar().getShownLoadFailure();
        EXPECT_TRUE (bar().getShownLoadFailure().contains ("UTF-8")) << bar().getShownLoadFailure();
        EXPECT_TRUE (bar().nextButton.isEnabled());
    }

    // The next step goes on past the damaged preset, and a load clears the message.
    click (bar().previousButton);
    click (bar().nextButton);
    click (bar().nextButton);
    EXPECT_EQ (manager().getCurrentPresetName(), "C good");
    EXPECT_EQ (bar().getPresetMenuText(), "C good");
    EXPECT_TRUE (bar().getShownLoadFailure().isEmpty());

    // A dialog confirmed after another preset was loaded underneath it deletes nothing.
    click (bar().deleteButton);
    ASSERT_NE (bar().getDeleteDialog(), nullptr);
    ASSERT_TRUE (manager().loadPreset ("A good").wasOk());
    click (bar().getDeleteDialog()->deleteButton);
    ASSERT_NE (bar().getDeleteDialog(), nullptr);
    EXPECT_TRUE (bar().getDeleteDialog()->getShownFailure().contains ("not the loaded preset"));
    click (bar().getDeleteDialog()->cancelButton);
    for (const auto* name : { "A good", "B damaged", "C good" })
        EXPECT_TRUE (presetFile (name).existsAsFile()) << name;

    // Delete removes the preset shown, which is the one loaded.
    pick ("A good");
    click (bar().nextButton);
    ASSERT_EQ (bar().getPresetMenuText(), "A good");
    click (bar().deleteButton);
    click (bar().getDeleteDialog()->deleteButton);
    EXPECT_FALSE (presetFile ("A good").exists());
    EXPECT_TRUE (presetFile ("B damaged").existsAsFile());
    EXPECT_TRUE (presetFile ("C good").existsAsFile());
}

TEST_F (PresetBar, TheModifiedMarkNeverSelectsAPresetWhoseNameEndsInAStar)
{
    start ({ "Lead", "Lead*", "Rhythm" });
    pick ("Lead");
    const auto leadGain = plainValue (*processor, "kestrovan-gain");
    tweak (9.0f);

    // "Lead" modified shows "Lead*", which is also the name of another preset: nothing loads.
    EXPECT_EQ (bar().getPresetMenuText(), "Lead*");
    EXPECT_EQ (bar().presetMenu.getSelectedId(), 0);
    EXPECT_EQ (manager().getCurrentPresetName(), "Lead*");
    EXPECT_TRUE (manager().modified);
    EXPECT_NEAR (plainValue (*processor, "kestrovan-gain"), 9.0f, 1.0e-3f);
    EXPECT_NE (leadGain, 9.0f);

    EXPECT_EQ (openSaveDialog().nameField.getText(), "Lead");
    clickVeil();

    // The arrows step on from the marked preset's own place ("Lead*" sorts before "Lead").
    ASSERT_EQ (menuItems(), juce::StringArray ({ "Lead*", "Lead", "Rhythm" }));
    click (bar().nextButton);
    EXPECT_EQ (manager().getCurrentPresetName(), "Rhythm");
    click (bar().nextButton);
    EXPECT_EQ (manager().getCurrentPresetName(), "Lead*");
    EXPECT_FALSE (manager().modified);
    EXPECT_EQ (bar().presetMenu.getSelectedId(), 1);
}

//==============================================================================
TEST_F (PresetBar, UndoAndRedoStepThroughTheHistoryFromTheWindow)
{
    start ({ "Clean" });
    pick ("Clean");
    // The tree records the load's values in the undo history a moment later; start from an empty history.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    manager().getUndoManager().clearUndoHistory();
    settle();

    // A knob bound the way the editor binds its controls: each turn is one gesture.
    auto& gain = *processor->parameters.getParameter ("kestrovan-gain");
    juce::ParameterAttachment knob (gain, [] (float) {}, &manager().getUndoManager());
    const auto original = plainValue (*processor, "kestrovan-gain");

    knob.setValueAsCompleteGesture (4.0f);
    ASSERT_TRUE (dispatchUntil ([&] { return bar().undoButton.isEnabled(); }));
    EXPECT_EQ (bar().getPresetMenuText(), "Clean*");
    EXPECT_FALSE (bar().redoButton.isEnabled());

    auto recorded = [&] (double value)
    {
        return dispatchUntil ([&] {
            return std::abs ((double) processor->parameters.state.getChildWithProperty ("id", "kestrovan-gain")["value"] - value) < 1.0e-3;
        });
    };
    ASSERT_TRUE (recorded (4.0));

    knob.setValueAsCompleteGesture (6.0f); // a further change
    ASSERT_TRUE (recorded (6.0));
    settle();
    EXPECT_TRUE (bar().undoButton.isEnabled());

    click (bar().undoButton);
    EXPECT_NEAR (plainValue (*processor, "kestrovan-gain"), 4.0f, 1.0e-3f);
    EXPECT_TRUE (bar().undoButton.isEnabled());
    EXPECT_TRUE (bar().redoButton.isEnabled());
    EXPECT_GT (window->presetChanges, 0);
    // The current-preset MIDI menu names the preset, never its modified mark.
    EXPECT_EQ (bar().getPresetMenuText(), "Clean*");
    EXPECT_EQ (editor->currentPresetMidiMenu.getComponentID(), "set_preset_Clean");

    click (bar().undoButton);
    EXPECT_NEAR (plainValue (*processor, "kestrovan-gain"), original, 1.0e-3f);
    settle();
    // The change the undo made is no further change: nothing is left to undo.
    EXPECT_FALSE (bar().undoButton.isEnabled());
    EXPECT_TRUE (bar().redoButton.isEnabled());

    click (bar().redoButton);
    EXPECT_NEAR (plainValue (*processor, "kestrovan-gain"), 4.0f, 1.0e-3f);
    EXPECT_TRUE (bar().undoButton.isEnabled());
    EXPECT_TRUE (bar().redoButton.isEnabled());

    // The window's keys do the same through the bar.
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('y', ctrl, 0)));
    settle();
    EXPECT_NEAR (plainValue (*processor, "kestrovan-gain"), 6.0f, 1.0e-3f);
    EXPECT_FALSE (bar().redoButton.isEnabled());
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', ctrl, 0)));
    settle();
    EXPECT_NEAR (plainValue (*processor, "kestrovan-gain"), 4.0f, 1.0e-3f);
    EXPECT_TRUE (bar().redoButton.isEnabled());

    // A new change after an undo: undo again, nothing left to redo.
    knob.setValueAsCompleteGesture (8.0f);
    ASSERT_TRUE (dispatchUntil ([&] { return ! bar().redoButton.isEnabled(); }));
    EXPECT_TRUE (bar().undoButton.isEnabled());
}

//==============================================================================
TEST_F (PresetBar, MidiPresetCommandsReachTheBar)
{
    const auto mapFile = home.getDocuments().getChildFile ("Vontra DSP/Kestrovan/MidiMap.xml");
    ASSERT_TRUE (mapFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (mapFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kestrovan_MidiMap "
                                          "switch_preset_next=\"P1\" switch_preset_previous=\"P2\" "
                                          "set_preset_Warm-_-Lead=\"P3\"/>\n"));
    start ({ "Clean", "Crunch", "Warm Lead" });
    pick ("Clean");
    processor->prepareToPlay (48000.0, 64);

    // A program change on the audio thread; the bar then shows and loads the expected preset.
    auto play = [this] (int program, const juce::String& expected)
    {
        std::thread audio ([this, program]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer events;
            events.addEvent (juce::MidiMessage::programChange (1, program), 0);
            processor->processBlock (buffer, events);
        });
        audio.join();
        EXPECT_TRUE (dispatchUntil ([&] {
            return bar().getPresetMenuText() == expected && manager().getCurrentPresetName() == expected;
        })) << "program " << program << " shows " << bar().getPresetMenuText() << ", expected " << expected;
        settle();
    };

    play (1, "Crunch");
    play (2, "Clean");
    play (2, "Warm Lead");
    play (1, "Clean");
    play (3, "Warm Lead");

    // Naming the current preset while it is modified loads it again, dropping the change.
    const auto stored = plainValue (*processor, "kestrovan-gain");
    tweak (stored + 1.0f);
    ASSERT_EQ (bar().getPresetMenuText(), "Warm Lead*");
    play (3, "Warm Lead");
    EXPECT_NEAR (plainValue (*processor, "kestrovan-gain"), stored, 1.0e-3f);
}

TEST_F (PresetBar, ASecondInstanceFollowsThroughTheSharedList)
{
    start ({ "Clean", "Crunch" });
    Window second;
    auto& secondBar = *second.editor->presetBar;
    tweak();

    // Saved in the first instance: listed there at once, after the scanned files.
    auto& dialog = openSaveDialog();
    dialog.setPresetName ("Amber");
    click (dialog.saveButton);
    EXPECT_EQ (menuItems(), juce::StringArray ({ "Clean", "Crunch", "Amber" }));
    auto secondItems = [&]
    {
        juce::StringArray items;
        for (int i = 0; i < secondBar.presetMenu.getNumItems(); ++i)
            items.add (secondBar.presetMenu.getItemText (i));
        return items;
    };
    EXPECT_EQ (secondItems(), juce::StringArray ({ "Clean", "Crunch" }));

    // The next instance finds the folder changed and every open bar follows the
    // shared list; changes not saved yet in the second stay savable.
    setPlainValue (*second.processor, "kestrovan-gain", 3.0f);
    ASSERT_TRUE (dispatchUntil ([&] { return secondBar.getPresetMenuText() == "Default*"; }));
    auto third = std::make_unique<Processor>();
    settle();
    EXPECT_EQ (secondItems(), juce::StringArray ({ "Amber", "Clean", "Crunch" }));
    EXPECT_EQ (secondBar.getPresetMenuText(), "Default*");
    EXPECT_TRUE (secondBar.saveButton.isEnabled());
    EXPECT_EQ (menuItems(), juce::StringArray ({ "Amber", "Clean", "Crunch" }));

    secondBar.presetMenu.setText ("Amber", juce::sendNotificationAsync);
    settle();
    EXPECT_EQ (second.processor->presetManager.getCurrentPresetName(), "Amber");
    third.reset();
}

//==============================================================================
TEST_F (PresetBar, RightClicksCallTheOwnerAndNeverOpenTheMenu)
{
    start ({ "Clean" });
    juce::StringArray calls;
    bar().onPreviousRightClick = [&] { calls.add ("previous"); };
    bar().onNextRightClick = [&] { calls.add ("next"); };
    bar().onPresetMenuRightClick = [&] { calls.add ("menu"); };

    bar().presetMenu.mouseDown (mouseEvent (bar().presetMenu, rightButton));
    settle();
    EXPECT_FALSE (bar().presetMenu.isPopupActive());

    for (auto* button : { static_cast<FloatPrecisionTextButton*> (&bar().previousButton),
                          static_cast<FloatPrecisionTextButton*> (&bar().nextButton) })
    {
        button->mouseDown (mouseEvent (*button, rightButton));
        button->mouseUp (mouseEvent (*button, rightButton));
    }
    settle();
    EXPECT_EQ (calls, juce::StringArray ({ "menu", "previous", "next" }));
    EXPECT_EQ (manager().getCurrentPresetName(), "Default");
}

TEST_F (PresetBar, TheRowIsCentredOnTheMenuAndTheControlsAreGivenToTheOwner)
{
    start();
    const auto area = bar().getFloatBounds();
    const auto h = area.getHeight(), b = 0.99f * h, g = 0.25f * h, t = 1.5f * g;

    const auto menu = bar().getPresetMenuBounds();
    EXPECT_NEAR (menu.getCentreX(), area.getCentreX(), 1.0e-3f);
    EXPECT_NEAR (menu.getWidth(), 8.8f * b, 1.0e-3f);
    EXPECT_NEAR (menu.getHeight(), b, 1.0e-3f);

    auto x = [&] (juce::Component& c) { return dynamic_cast<FloatPrecision&> (c).getFloatBounds().getX() + (float) bar().getX(); };
    EXPECT_NEAR (bar().getPreviousButtonBounds().getX(), menu.getX() - g - b, 1.0e-3f);
    EXPECT_NEAR (bar().getNextButtonBounds().getX(), menu.getRight() + g, 1.0e-3f);
    EXPECT_NEAR (x (bar().deleteButton), menu.getX() - g - b - t - b, 1.0e-3f);
    EXPECT_NEAR (x (bar().saveButton), x (bar().deleteButton) - g - b, 1.0e-3f);
    EXPECT_NEAR (x (bar().undoButton), menu.getRight() + g + b + t, 1.0e-3f);
    EXPECT_NEAR (x (bar().redoButton), x (bar().undoButton) + b + g, 1.0e-3f);

    // Tooltips belong to the editor and open at three quarters of their button.
    EXPECT_EQ (bar().saveTooltip.getParentComponent(), editor);
    EXPECT_FALSE (bar().saveTooltip.isVisible());
    const auto tip = bar().deleteTooltip.getFloatBounds();
    EXPECT_NEAR (tip.getX(), x (bar().deleteButton) + 0.75f * b, 1.0e-3f);
    EXPECT_NEAR (tip.getWidth(), 0.85f * b * 6.5f, 1.0e-3f);

    // Dialogs: 0.55 by 0.34 (save) and 0.27 (delete) of the frame's smaller side, centred.
    tweak();
    juce::Component frame;
    frame.setSize (1250, 706);
    frame.addAndMakeVisible (*editor);
    auto& save = openSaveDialog();
    EXPECT_NEAR (save.getFloatBounds().getWidth(), 0.55f * 706.0f, 1.0e-3f);
    EXPECT_NEAR (save.getFloatBounds().getHeight(), 0.34f * 706.0f, 1.0e-3f);
    EXPECT_NEAR (save.getFloatBounds().getCentreX(), 625.0f, 1.0e-3f);
    EXPECT_NEAR (save.getFloatBounds().getCentreY(), 353.0f, 1.0e-3f);
    frame.removeChildComponent (editor);

    // Without undo and redo neither the buttons nor their tooltips are shown.
    juce::Component owner;
    auto plain = PresetBarFactory::createFor (manager(), &owner, false);
    plain->addTooltipsToOwner();
    EXPECT_EQ (plain->undoButton.getParentComponent(), nullptr);
    EXPECT_EQ (plain->redoButton.getParentComponent(), nullptr);
    EXPECT_EQ (plain->undoTooltip.getParentComponent(), nullptr);
    EXPECT_EQ (plain->saveTooltip.getParentComponent(), &owner);
}

TEST_F (PresetBar, WorkPostedForADeletedBarIsDropped)
{
    start ({ "Clean" });
    bar().callPresetMenuSetTextSafe ("Clean");
    bar().callSwitchPresetSafe (true);
    bar().modifiedCurrentPreset();
    processor->editorBeingDeleted (editor);
    window->editor.reset();
    settle();
    EXPECT_EQ (manager().getCurrentPresetName(), "Default");
}

//==============================================================================
TEST_F (PresetBar, Screenshots)
{
    start ({ "Clean", "Crunch", "Friday Night Crunch With The Big Fuzz", "Lead" });
    tolerateXErrors();
    // Its window comes up over other tests' windows: it takes its turn on the display.
    WidgetTestSupport::PointerLock displayLock;
    editor->addToDesktop (0);
    editor->setVisible (true);
    // The menu stays open only while the program has the keyboard focus.
    editor->setWantsKeyboardFocus (true);
    editor->toFront (true);
    editor->grabKeyboardFocus();
    pick ("Crunch");
    tweak();

    // The preset menu open on its list. A window of another test on the shared
    // display may take the focus for a moment, which closes the menu: try again.
    // Under load those moments come in runs (five tries were once not enough).
    for (int attempt = 0; attempt < 20 && ! bar().presetMenu.isPopupActive(); ++attempt)
    {
        editor->toFront (true);
        editor->grabKeyboardFocus();
        bar().presetMenu.showPopup();
        settle();
    }
    auto* menuWindow = editor->getChildren().getLast();
    ASSERT_TRUE (bar().presetMenu.isPopupActive());
    ASSERT_NE (menuWindow, nullptr);
    ASSERT_EQ (menuWindow->getParentComponent(), editor) << "the menu opens inside the editor";
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    settle();
    writePng (editor->createComponentSnapshot (editor->getLocalBounds()), screenshotFile ("preset-menu-open"));
    juce::PopupMenu::dismissAllActiveMenus();
    settle();

    // The save dialog refusing a name.
    auto& dialog = openSaveDialog();
    dialog.setPresetName ("../Crunch");
    click (dialog.saveButton);
    ASSERT_TRUE (dialog.getShownFailure().isNotEmpty());
    writePng (editor->createComponentSnapshot (editor->getLocalBounds()), screenshotFile ("preset-save-error"));
    click (dialog.cancelButton);

    // The delete dialog.
    pick ("Lead");
    click (bar().deleteButton);
    writePng (editor->createComponentSnapshot (editor->getLocalBounds()), screenshotFile ("preset-delete"));
    click (bar().getDeleteDialog()->cancelButton);
    editor->removeFromDesktop();
}
