#include "BinaryXmlContainer.h"

void BinaryXmlContainer::write (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    destination.reset();
    juce::AudioProcessor::copyXmlToBinary (element, destination);
}

std::unique_ptr<juce::XmlElement> BinaryXmlContainer::read (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return {};

    return readChecked (data, (size_t) sizeInBytes).element;
}

CheckedXmlParser::Parsed BinaryXmlContainer::readChecked (const void* data, size_t sizeInBytes)
{
    const auto notAContainer = [] { return CheckedXmlParser::Parsed { nullptr, juce::Result::fail ("It does not start with the state header.") }; };

    if (data == nullptr || sizeInBytes <= headerSize
        || juce::ByteOrder::littleEndianInt (data) != magic)
        return notAContainer();

    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength == 0)
        return notAContainer();

    // As JUCE's reader does, a container cut short gives the text that is there.
    auto available = juce::jmin (textLength, sizeInBytes - headerSize);
    const auto* text = static_cast<const char*> (juce::addBytesToPointer (data, (int) headerSize));

    // A length that counts the closing zero byte as well.
    if (text[available - 1] == 0)
        --available;

    return CheckedXmlParser::parse (text, available);
}
