#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The binary container that host states and preset files use: the magic
    "VC2!", the length of the XML text, the text as one line of UTF-8 and a
    closing zero byte. */
class BinaryXmlContainer
{
public:
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr size_t headerSize = 8;

    /** Replaces the block's contents with the element in the container. */
    static void write (const juce::XmlElement& element, juce::MemoryBlock& destination);

    /** The element held by the bytes, or nullptr when they are no container
        (too short, wrong magic, empty text) or the text is no XML. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

private:
    BinaryXmlContainer() = delete;
};
