#include "SharedPresetList.h"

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
    auto found = getPresetsFolder().findChildFiles (juce::File::findFiles, false, "*.xml");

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
