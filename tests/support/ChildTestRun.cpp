#include "support/ChildTestRun.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

ChildTestRun::ChildTestRun (const juce::String& testName, const juce::String& variable, const juce::String& value)
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    // The child inherits the environment as it is at the start.
    ::setenv (variable.toRawUTF8(), value.toRawUTF8(), 1);
    started = process.start (juce::StringArray { program.getFullPathName(), "--gtest_filter=" + testName },
                             juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    ::unsetenv (variable.toRawUTF8());
}

ChildTestRun::~ChildTestRun()
{
    if (process.isRunning())
        kill();
}

bool ChildTestRun::waitForOutput (const juce::String& text)
{
    // JUCE reads the pipe through fread, which waits for as many bytes as asked:
    // byte by byte, the read returns as soon as the child has written.
    juce::MemoryOutputStream received;
    while (! output.contains (text))
    {
        char byte = 0;
        if (process.readProcessOutput (&byte, 1) <= 0)
            break;

        received.writeByte (byte);
        if (byte == '\n')
        {
            output += received.toUTF8();
            received.reset();
        }
    }
    output += received.toUTF8();
    return output.contains (text);
}

namespace
{
    const juce::String homeLinePrefix { "child home: " };
}

void ChildTestRun::kill()
{
    process.kill();
    process.waitForProcessToFinish (10000);

    // A killed child cannot remove the temporary home the test program made for it.
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (! line.startsWith (homeLinePrefix))
            continue;

        const juce::File home (line.fromFirstOccurrenceOf (homeLinePrefix, false, false));
        if (home.getFileName().startsWith ("kestrovan-home-")
            && home.getParentDirectory() == juce::File::getSpecialLocation (juce::File::tempDirectory))
            home.deleteRecursively();
    }
}

bool ChildTestRun::waitForExit (int timeoutMs)
{
    const auto finished = process.waitForProcessToFinish (timeoutMs);
    if (finished)
        output += process.readAllProcessOutput();
    return finished;
}

juce::String ChildTestRun::getWork (const juce::String& variable)
{
    return juce::SystemStats::getEnvironmentVariable (variable, {});
}

void ChildTestRun::announce (const juce::String& text)
{
    static bool homeAnnounced = false;
    if (! std::exchange (homeAnnounced, true))
        std::printf ("%s%s\n", homeLinePrefix.toRawUTF8(), juce::File ("~").getFullPathName().toRawUTF8());

    std::printf ("%s\n", text.toRawUTF8());
    std::fflush (stdout);
}
