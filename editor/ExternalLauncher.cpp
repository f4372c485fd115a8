/*
 * Hands web addresses and folders to xdg-open after checking them. xdg-open runs directly as a
 * child process, with the target as its single argument. A replaceable launch function sits in
 * front of the real start, so tests can capture the commands. Started processes stay in a static
 * list, and each new start first drops entries that are no longer running.
 */
#include "ExternalLauncher.h"

#include <memory>
#include <vector>

#include "WebsiteNews.h"

namespace
{
    ExternalLauncher::Launch& replacementLaunch()
    {
        // Function-local statics are built on first use, which avoids ordering problems between
        // translation units.
        static ExternalLauncher::Launch launch;
        return launch;
    }

    /** Started helpers, kept until they have ended so that they are reaped, not left as zombies. */
    std::vector<std::unique_ptr<juce::ChildProcess>>& startedProcesses()
    {
        static std::vector<std::unique_ptr<juce::ChildProcess>> processes;
        return processes;
    }
}

bool ExternalLauncher::isPlainHttpsAddress (const juce::String& url)
{
    // The news links follow the same rule; an address also needs a host name.
    if (! WebsiteNews::isSafeLink (url))
        return false;

    // The host is the text after the scheme up to the first slash, question mark or hash, with any
    // port included.
    const auto host = url.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false)
                         .upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    // The host must start with a letter or digit and may hold only ASCII letters, digits, dots,
    // hyphens and the port's colon.
    return host.isNotEmpty() && juce::CharacterFunctions::isLetterOrDigit (host[0])
        && host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:");
}

bool ExternalLauncher::openWebAddress (const juce::String& url)
{
    if (! isPlainHttpsAddress (url))
        return false;

    return launch ({ "xdg-open", url });
}

bool ExternalLauncher::openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    return launch ({ "xdg-open", folder.getFullPathName() });
}

void ExternalLauncher::setLaunchFunction (Launch newLaunch)
{
    replacementLaunch() = std::move (newLaunch);
}

bool ExternalLauncher::launch (const juce::StringArray& command)
{
    // An empty std::function tests false, so the real child process is used unless a replacement
    // has been set.
    if (auto& replacement = replacementLaunch())
        return replacement (command);

    return startChildProcess (command);
}

bool ExternalLauncher::startChildProcess (const juce::StringArray& command)
{
    auto& processes = startedProcesses();

    // isRunning() collects the exit status of a finished helper.
    processes.erase (std::remove_if (processes.begin(), processes.end(),
                                     [] (const auto& process) { return ! process->isRunning(); }),
                     processes.end());

    auto process = std::make_unique<juce::ChildProcess>();
    // On a failed start the process object is freed at once and nothing is added to the list.
    if (! process->start (command, 0))
        return false;

    processes.push_back (std::move (process));
    return true;
}
