#include "ProgramProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

ProgramProcess::ProgramProcess (const juce::StringArray& arguments, const juce::File& logFile)
    : log (logFile)
{
    std::vector<std::string> strings;
    for (const auto& argument : arguments)
        strings.push_back (argument.toStdString());

    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const auto logPath = log.getFullPathName().toStdString();
    const auto parent = getpid();

    pid = fork();

    if (pid == 0)
    {
        // If the test dies, the program must not outlive it.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit (127);

        const auto fd = open (logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0)
        {
            dup2 (fd, STDOUT_FILENO);
            dup2 (fd, STDERR_FILENO);
            close (fd);
        }

        execvp (argv[0], argv.data());
        _exit (127);
    }
}

ProgramProcess::~ProgramProcess()
{
    kill();
}

bool ProgramProcess::isRunning()
{
    if (pid <= 0 || exitCode.has_value())
        return false;

    int status = 0;
    if (waitpid (pid, &status, WNOHANG) == pid)
    {
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
        return false;
    }

    return true;
}

std::optional<int> ProgramProcess::waitForExit (int timeoutMs)
{
    pollUntil ([this] { return ! isRunning(); }, timeoutMs);
    return exitCode;
}

void ProgramProcess::kill()
{
    // Asked politely first: a JACK server killed outright keeps its slot in
    // JACK's server registry, and the registry has only a few of them.
    if (isRunning())
    {
        ::kill (pid, SIGTERM);
        waitForExit (10000);
    }

    if (isRunning())
    {
        ::kill (pid, SIGKILL);
        int status = 0;
        waitpid (pid, &status, 0);
        exitCode = -SIGKILL;
    }
}

bool pollUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();

        juce::Thread::sleep (20);
    }

    return true;
}
