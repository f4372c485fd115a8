#pragma once

#include <juce_core/juce_core.h>

/** Runs one test of the running test program in a process of its own: for
    tests that need a second process (two programs writing one file) or a
    process to kill at a random moment. The child test finds its work in the
    environment variable given here and skips itself when it is not set, so
    that it does nothing in an ordinary run. */
class ChildTestRun
{
public:
    /** Starts the test (Suite.Name) with the variable set in its environment. */
    ChildTestRun (const juce::String& testName, const juce::String& variable, const juce::String& value);
    ~ChildTestRun();

    bool hasStarted() const { return started; }

    /** Reads the child's output until the text appears (true) or the child ends (false). */
    bool waitForOutput (const juce::String& text);

    /** Kills the child at once, as a crash or a power cut would, and waits for it. */
    void kill();

    /** Waits for the child to end by itself; its whole output afterwards. */
    bool waitForExit (int timeoutMs);
    juce::String getOutput() const { return output; }
    juce::uint32 getExitCode() const { return process.getExitCode(); }

    /** Called by the child test: the variable's value, or empty in an ordinary run. */
    static juce::String getWork (const juce::String& variable);

    /** Called by the child test to tell the parent that it has reached the given point. */
    static void announce (const juce::String& text);

private:
    juce::ChildProcess process;
    juce::String output;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (ChildTestRun)
};
