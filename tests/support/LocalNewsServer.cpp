/*
 * Starts the Python news server as a child process, reads its port from the first line it prints,
 * and kills it on destruction.
 */
#include "support/LocalNewsServer.h"

LocalNewsServer::LocalNewsServer()
{
    const auto script = juce::File (KESTROVAN_SOURCE_DIR).getChildFile ("tests/support/news_server.py");
    if (! process.start (juce::StringArray { "/usr/bin/python3", script.getFullPathName(), "300" },
                         juce::ChildProcess::wantStdOut))
        return;

    juce::String firstLine;
    char character = 0;
    while (process.readProcessOutput (&character, 1) == 1 && character != '\n')
        firstLine += character;

    // Text that is not a number gives 0, which isRunning reports as not running.
    port = firstLine.trim().getIntValue();
}

LocalNewsServer::~LocalNewsServer()
{
    process.kill();
}

juce::String LocalNewsServer::addressFor (const juce::String& mode) const
{
    return "http://127.0.0.1:" + juce::String (port) + "/" + mode;
}
