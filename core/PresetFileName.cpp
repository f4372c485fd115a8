#include "PresetFileName.h"

namespace
{
    bool containsControlCharacter (const juce::String& name)
    {
        for (auto character : name)
            if (character < 0x20 || character == 0x7f)
                return true;

        return false;
    }

    juce::String describeForbiddenCharacters()
    {
        juce::StringArray shown;
        for (auto character : PresetFileName::forbiddenCharacters)
            shown.add (juce::String::charToString (character));

        return shown.joinIntoString (" ");
    }
}

juce::Result PresetFileName::validate (const juce::String& name)
{
    if (name.trim().isEmpty())
        return juce::Result::fail ("Please enter a preset name.");

    if (name == "." || name == "..")
        return juce::Result::fail ("\"" + name + "\" cannot be used as a preset name.");

    if (name.startsWithChar ('~'))
        return juce::Result::fail ("A preset name cannot start with \"~\".");

    if (containsControlCharacter (name))
        return juce::Result::fail ("A preset name cannot contain control characters.");

    if (name.containsAnyOf (forbiddenCharacters))
        return juce::Result::fail ("A preset name cannot contain any of these characters: "
                                   + describeForbiddenCharacters());

    if ((int) (name + extension).getNumBytesAsUTF8() > maximumFileNameBytes)
        return juce::Result::fail ("The preset name is too long.");

    return juce::Result::ok();
}

juce::Result PresetFileName::resolve (const juce::File& folder, const juce::String& name, juce::File& file)
{
    const auto validity = validate (name);
    if (validity.failed())
        return validity;

    const auto candidate = folder.getChildFile (name + extension);
    if (! isDirectlyInside (folder, candidate))
        return juce::Result::fail ("\"" + name + "\" cannot be used as a preset name.");

    file = candidate;
    return juce::Result::ok();
}

bool PresetFileName::isDirectlyInside (const juce::File& folder, const juce::File& file)
{
    return folder != juce::File() && file.getParentDirectory() == folder;
}
