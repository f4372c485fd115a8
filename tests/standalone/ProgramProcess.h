#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

/** A program the test starts and always ends: it dies with the test process,
    writes its output to a log file, and is killed when this object goes. */
class ProgramProcess
{
public:
    ProgramProcess (const juce::StringArray& arguments, const juce::File& logFile);
    ~ProgramProcess();

    bool isRunning();
    /** The exit code once the program has ended within the time-out (a signal counts as -signal). */
    std::optional<int> waitForExit (int timeoutMs);
    void kill();

    juce::String getLog() const { return log.loadFileAsString(); }
    pid_t getPid() const { return pid; }

private:
    pid_t pid = -1;
    std::optional<int> exitCode;
    juce::File log;

    JUCE_DECLARE_NON_COPYABLE (ProgramProcess)
};

/** Polls the condition until it holds or the time-out ends (which only bounds a hang). */
bool pollUntil (const std::function<bool()>& condition, int timeoutMs);
