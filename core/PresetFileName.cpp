#include "PresetFileName.h"

#include "CheckedXmlParser.h"
#include "ControlCharacters.h"

juce::Result PresetFileName::validate (const juce::String& name)
{
    static_assert (maximumNameBytes + 4 == maximumFileNameBytes, "the extension is four bytes long");

    if (name.trim().isEmpty())
        return juce::Result::fail ("Please enter a preset name.");

    if (name == "." || name == "..")
        return juce::Result::fail ("\"" + name + "\" cannot be used as a preset name.");

    if (name.startsWithChar ('~'))
        return juce::Result::fail ("A preset name cannot start with \"~\".");

    if (ControlCharacters::containsAny (name))
        return juce::Result::fail ("A preset name cannot contain control characters, line separators or "
                                   "text-direction marks.");

    // The name goes into the host's saved state: one XML cannot hold would make that state unreadable.
    if (! CheckedXmlParser::canHoldText (name))
        return juce::Result::fail ("A preset name cannot contain the characters U+FFFE or U+FFFF.");

    if (name.containsAnyOf (separatorCharacters))
        return juce::Result::fail ("A preset name cannot contain \"/\" or \"\\\".");

    const auto bytes = (int) name.getNumBytesAsUTF8();
    if (bytes > maximumNameBytes)
        return juce::Result::fail ("The preset name is too long: it takes " + juce::String (bytes)
                                   + " bytes, and at most " + juce::String (maximumNameBytes)
                                   + " fit in a file name (letters outside A-Z take two to four).");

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
