#include "EmbeddedImages.h"

#include <cstring>
#include <iostream>

#include "BinaryData.h"

std::pair<const char*, int> findEmbeddedResource (const char* resourceName)
{
    if (resourceName != nullptr)
    {
        for (int index = 0; index < BinaryData::namedResourceListSize; ++index)
        {
            if (std::strcmp (BinaryData::namedResourceList[index], resourceName) != 0)
                continue;

            int size = 0;
            if (const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[index], size))
                return { data, size };
            break;
        }
    }

    std::cout << "File not found: " << (resourceName != nullptr ? resourceName : "") << std::endl;
    return { nullptr, 0 };
}

juce::int64 getCachedImageKey (const std::string& imageName)
{
    // A suffix of our own keeps these keys apart from anything else in the cache.
    return (juce::String (imageName) + "@kestrovan-embedded-png").hashCode64();
}

juce::Image getCachedImage (std::string imageName)
{
    const auto key = getCachedImageKey (imageName);

    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;

    const auto resourceName = imageName + "_png";
    const auto [data, size] = findEmbeddedResource (resourceName.c_str());
    if (data == nullptr)
        return {};

    image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);
    return image;
}
