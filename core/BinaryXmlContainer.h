#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "CheckedXmlParser.h"

/** The binary container that host states and preset files use: the magic
    "VC2!", the length of the XML text, the text as one line of UTF-8 and a
    closing zero byte. */
class BinaryXmlContainer
{
public:
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr size_t headerSize = 8;

    /** The largest container worth reading: the header, the longest text the
        XML check accepts and the closing zero byte. Preset and state files
        above this size are refused unread. */
    static constexpr size_t maximumBytes = headerSize + CheckedXmlParser::maximumTextBytes + 1;

    /** Replaces the block's contents with the element in the container. */
    static void write (const juce::XmlElement& element, juce::MemoryBlock& destination);

    /** The element held by the bytes, or nullptr when they are no container
        (too short, wrong magic, empty text) or the text fails the XML check. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    /** The same, with the reason when there is no element. */
    static CheckedXmlParser::Parsed readChecked (const void* data, size_t sizeInBytes);

private:
    BinaryXmlContainer() = delete;
};
