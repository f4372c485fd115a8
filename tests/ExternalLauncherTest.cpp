/*
 * Checks which web addresses and folders the launcher passes on, and in what form. LaunchRecorder
 * swaps in a launch function that records each command and reports success, so the first two tests
 * start no process. The last test runs a real opener found first on PATH to see the arguments a
 * launched program actually receives.
 */
#include <gtest/gtest.h>

#include "ExternalLauncher.h"

namespace
{
    struct LaunchRecorder
    {
        LaunchRecorder()
        {
            // The lambda captures this, so the recorder must outlive every launch; the destructor
            // puts back an empty function before commands is destroyed.
            ExternalLauncher::setLaunchFunction ([this] (const juce::StringArray& command)
            {
                commands.add (command);
                return true;
            });
        }
        ~LaunchRecorder() { ExternalLauncher::setLaunchFunction ({}); }

        juce::Array<juce::StringArray> commands;
    };
}

TEST (ExternalLauncher, OpensOnlyPlainHttpsAddresses)
{
    struct Case
    {
        const char* address;
        bool opens;
    };

    // Accepted addresses use https with a host and may carry ?, &, = and ;. Anything with
    // whitespace, quotes, $, backticks, backslashes, another scheme or a character before https is
    // refused and launches nothing.
    const Case cases[] = {
        { "https://www.example.com/files/manuals/Manual.pdf", true },
        { "https://example.com", true },
        { "https://example.com/a?b=1&c=2;d", true },
        { "http://example.com/", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "", false },
        { "https://", false },
        { "https:///path-without-host", false },
        { "https://example.com/a b", false },
        { "https://example.com/\"quoted\"", false },
        { "https://example.com/'quoted'", false },
        { "https://example.com/$(touch /tmp/x)", false },
        { "https://example.com/`id`", false },
        { "https://example.com/a\\b", false },
        { "https://example.com/a\nb", false },
        { "https://example.com/a\tb", false },
        { " https://example.com", false },
        { "-https://example.com", false },
    };

    for (const auto& c : cases)
    {
        LaunchRecorder launches;
        EXPECT_EQ (ExternalLauncher::openWebAddress (c.address), c.opens) << c.address;
        if (c.opens)
        {
            ASSERT_EQ (launches.commands.size(), 1);
            // An accepted address reaches xdg-open unchanged, as the command's second element.
            EXPECT_EQ (launches.commands[0], (juce::StringArray { "xdg-open", c.address }));
        }
        else
        {
            EXPECT_TRUE (launches.commands.isEmpty()) << c.address;
        }
    }
}

TEST (ExternalLauncher, OpensOnlyExistingFolders)
{
    LaunchRecorder launches;
    // The folder name holds $(x) to show that the path reaches the command exactly as it is.
    const auto folder = juce::File::createTempFile ("launcher folder $(x)");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("take.wav");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_TRUE (ExternalLauncher::openFolder (folder));
    // Only an existing directory opens: a plain file and a missing path both return false, so
    // exactly one command is recorded.
    EXPECT_FALSE (ExternalLauncher::openFolder (file));
    EXPECT_FALSE (ExternalLauncher::openFolder (folder.getChildFile ("missing")));
    ASSERT_EQ (launches.commands.size(), 1);
    EXPECT_EQ (launches.commands[0], (juce::StringArray { "xdg-open", folder.getFullPathName() }));

    folder.deleteRecursively();
}

TEST (ExternalLauncher, StartsTheOpenerWithTheAddressAsItsOneArgument)
{
    // A stand-in "xdg-open" first on the PATH writes down the arguments it gets.
    const auto bin = juce::File::createTempFile ("launcher-bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto output = bin.getChildFile ("arguments.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    // The script writes its argument count and first argument to a .part file and then renames it,
    // so the output file appears only once it is complete.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + output.getFullPathName() + ".part\"\n"
                                         "mv \"" + output.getFullPathName() + ".part\" \"" + output.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    // Characters that a shell would act on reach the opener untouched.
    const juce::String address ("https://example.com/a;touch%20x&b=1|c>d");
    EXPECT_TRUE (ExternalLauncher::openWebAddress (address));

    // Polls for up to 200 × 10 ms = 2 s because the opener runs as a separate process; PATH is
    // restored right afterwards either way.
    for (int i = 0; i < 200 && ! output.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    ::setenv ("PATH", previousPath.toRawUTF8(), 1);

    juce::StringArray lines;
    lines.addLines (output.loadFileAsString());
    // A count of 1 and the full address show that the address was not split, and the absent file x
    // shows that the touch in the address never ran.
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], address);
    EXPECT_FALSE (bin.getChildFile ("x").exists());

    bin.deleteRecursively();
}
