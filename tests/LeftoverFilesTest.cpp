#include <gtest/gtest.h>

#include "AtomicFileWriter.h"
#include "LeftoverFiles.h"
#include "SharedPresetList.h"
#include "VontraStandaloneFilterApp.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/WrapperTypeScope.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
    /** What saves killed before their rename left in every folder the program
        writes, and one that a save of another process is writing right now. */
    struct KilledSaves
    {
        explicit KilledSaves (const TemporaryHome& home)
        {
            const auto config = home.getConfig().getChildFile ("Vontra DSP");
            const auto documents = home.getDocuments().getChildFile ("Vontra DSP/Kestrovan");

            for (const auto& target : { config.getChildFile ("Kestrovan/Settings.xml"),
                                        config.getChildFile ("Kestrovan/Kestrovan.settings"),
                                        config.getChildFile ("Settings.xml"),
                                        documents.getChildFile ("MidiMap.xml"),
                                        documents.getChildFile ("Presets/Lead.xml") })
            {
                target.getParentDirectory().createDirectory();
                juce::File leftover;
                if (AtomicFileWriter::writeTemporary (target, juce::MemoryBlock ("<x/>", 4), leftover).wasOk())
                    leftovers.add (leftover);
            }

            // Named as a save's temporary file, and locked as a running save locks it.
            running = documents.getChildFile (AtomicFileWriter::temporaryPrefix + "runningsave1" + AtomicFileWriter::temporarySuffix);
            runningDescriptor = LeftoverFiles::createLocked (running);

            // The user's own files that only look alike.
            for (const auto& name : { ".kestrovan-notes.txt", "kestrovan-abcdefghijkl.saving" })
            {
                kept.add (config.getChildFile (name));
                kept.getLast().replaceWithText ("the user's");
            }
        }

        ~KilledSaves()
        {
            if (runningDescriptor >= 0)
                ::close (runningDescriptor);
        }

        juce::Array<juce::File> leftovers, kept;
        juce::File running;
        int runningDescriptor = -1;
    };
}

TEST (LeftoverFiles, KilledSavesGoFromEveryFolderTheProgramWritesAndARunningSaveStays)
{
    TemporaryHome home;
    KilledSaves saves (home);
    ASSERT_EQ (saves.leftovers.size(), 5);
    ASSERT_GE (saves.runningDescriptor, 0);

    LeftoverFiles::removeKilledSaves();

    for (const auto& file : saves.leftovers)
        EXPECT_FALSE (file.exists()) << file.getFullPathName();
    for (const auto& file : saves.kept)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    EXPECT_TRUE (saves.running.existsAsFile()) << "a running save's file stays";
}

namespace
{
    [[noreturn]] void startAfterKilledSaves()
    {
        tolerateXErrors();
        WrapperTypeScope undefined { juce::AudioProcessor::wrapperType_Undefined };
        TemporaryHome home;

        // An earlier session wrote every file, so that this start has none to write.
        {
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            app.shutdown();
        }

        KilledSaves saves (home);
        bool ok = saves.leftovers.size() == 5 && saves.runningDescriptor >= 0;

        {
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});

            for (const auto& file : saves.leftovers)
                if (file.exists())
                {
                    std::fprintf (stderr, "left after the start: %s\n", file.getFullPathName().toRawUTF8());
                    ok = false;
                }

            if (! saves.running.existsAsFile())
            {
                std::fprintf (stderr, "a running save's file was removed\n");
                ok = false;
            }

            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            app.shutdown();
        }

        std::fflush (stderr);
        std::_Exit (ok ? 0 : 1);
    }
}

TEST (LeftoverFiles, TheStandaloneProgramRemovesKilledSavesAtItsStart)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (startAfterKilledSaves(), ::testing::ExitedWithCode (0), "");
}
