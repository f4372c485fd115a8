#include "SharedPresetList.h"

#include "AtomicFileWriter.h"
#include "CheckedXmlParser.h"
#include "FolderListing.h"
#include "PresetFileName.h"
#include "UserDocumentsFolder.h"

SharedPresetList& SharedPresetList::getInstance()
{
    static SharedPresetList instance;
    return instance;
}

juce::File SharedPresetList::getPresetsFolder()
{
    return UserDocumentsFolder::get().getChildFile ("Vontra DSP").getChildFile ("Kestrovan").getChildFile ("Presets");
}

juce::Array<juce::File> SharedPresetList::scanPresetsFolder()
{
    const auto folder = getPresetsFolder();

    // What saves killed half-way left behind goes with the next look at the folder.
    AtomicFileWriter::removeStaleTemporaries (folder);

    FolderListing::Filter presetFiles;
    presetFiles.kind = FolderListing::Kind::regularFiles;
    presetFiles.wildcard = "*" + PresetFileName::extension;
    auto found = FolderListing::list (folder, presetFiles);

    // A name no state can hold would make the host's saved state unreadable
    // once the preset is loaded: such a file is not offered, and the user is told.
    found.removeIf ([&folder] (const juce::File& file)
    {
        if (CheckedXmlParser::canHoldText (file.getFileNameWithoutExtension()))
            return false;

        FolderListing::reportSkipped (folder, file.getFileName().toRawUTF8(),
                                      "a preset's name cannot hold control characters, U+FFFE or U+FFFF");
        return true;
    });

    struct ByNameIgnoringCase
    {
        static int compareElements (const juce::File& first, const juce::File& second)
        {
            const auto order = first.getFileName().compareIgnoreCase (second.getFileName());
            return order != 0 ? order : first.getFileName().compare (second.getFileName());
        }
    } comparator;

    found.sort (comparator);
    return found;
}

bool SharedPresetList::replaceIfDifferent (const juce::Array<juce::File>& scan)
{
    if (scan == files)
        return false;

    files = scan;
    return true;
}

void SharedPresetList::append (const juce::File& file)
{
    files.add (file);
}

void SharedPresetList::removeAll (const juce::File& file)
{
    for (int i = files.size(); --i >= 0;)
        if (files.getReference (i) == file)
            files.remove (i);
}
