#include "AtomicFileWriter.h"

#include <cstdio>

juce::Result AtomicFileWriter::write (const juce::File& target, const juce::MemoryBlock& data)
{
    juce::File temporary;
    const auto written = writeTemporary (target, data, temporary);
    if (written.failed())
        return written;

    return replaceTarget (temporary, target);
}

juce::Result AtomicFileWriter::writeTemporary (const juce::File& target, const juce::MemoryBlock& data,
                                               juce::File& temporary)
{
    const auto folder = target.getParentDirectory();
    const auto candidate = folder.getNonexistentChildFile ("." + target.getFileName() + ".writing", {}, false);
    const auto failure = juce::Result::fail ("Could not write \"" + target.getFullPathName() + "\".");

    {
        juce::FileOutputStream stream (candidate);
        if (stream.failedToOpen())
            return failure;

        const auto complete = stream.write (data.getData(), data.getSize());
        stream.flush(); // reaches the disk (fsync) before the rename can make it the target

        if (! complete || stream.getStatus().failed())
        {
            candidate.deleteFile();
            return failure;
        }
    }

    temporary = candidate;
    return juce::Result::ok();
}

juce::Result AtomicFileWriter::replaceTarget (const juce::File& temporary, const juce::File& target)
{
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        temporary.deleteFile();
        return juce::Result::fail ("Could not replace \"" + target.getFullPathName() + "\".");
    }

    return juce::Result::ok();
}
