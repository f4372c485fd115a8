#include "EmbeddedPresetLookup.h"

#include "BinaryData.h"

#include <iostream>

juce::String EmbeddedPresetLookup::resourceBaseNameFor (const juce::String& presetName)
{
    auto name = presetName.removeCharacters ("&")
                          .replace (" ", "_")
                          .replace (juce::String::fromUTF8 ("\xc3\xa1"), "")
                          .removeCharacters ("\"-',");

    if (juce::CharacterFunctions::isDigit (name[0]))
        name = "_" + name;

    return name;
}

const char* EmbeddedPresetLookup::getEmbeddedPresetData (const juce::String& presetName, int& sizeInBytes)
{
    sizeInBytes = 0;
    const auto baseName = resourceBaseNameFor (presetName);
    const auto resourceName = baseName + "_xml";

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (resourceName == BinaryData::namedResourceList[i])
            return BinaryData::getNamedResource (BinaryData::namedResourceList[i], sizeInBytes);

    std::cout << "Error, can't get file - " << baseName.toStdString() << std::endl;
    return nullptr;
}
