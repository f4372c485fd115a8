#include "BinaryXmlContainer.h"

void BinaryXmlContainer::write (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    destination.reset();
    juce::AudioProcessor::copyXmlToBinary (element, destination);
}

std::unique_ptr<juce::XmlElement> BinaryXmlContainer::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= (int) headerSize)
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}
