#include "PreampModelLibrary.h"

#include <map>
#include <mutex>

#if __has_include("BinaryData.h")
 #include "BinaryData.h"
 #define KESTROVAN_HAS_RESOURCE_TABLE 1
#else
 #define KESTROVAN_HAS_RESOURCE_TABLE 0
#endif

namespace
{
    struct ModelInfo
    {
        const char* resourceName;
        float outputGainDb;
    };

    // In the order of PreampModelLibrary::Model.
    constexpr ModelInfo modelInfo[] = {
        { "BOOST_PWR_json", -6.0f },
        { "FLAT_PWR_json", -6.0f },
        { "BOOST_json", -4.0f },
        { "FLAT_json", -4.0f },
    };

    size_t indexOf (PreampModelLibrary::Model model) noexcept
    {
        return static_cast<size_t> (model);
    }
}

const char* PreampModelLibrary::findEmbeddedResource (const char* resourceName, int& numBytes)
{
#if KESTROVAN_HAS_RESOURCE_TABLE
    return BinaryData::getNamedResource (resourceName, numBytes);
#else
    juce::ignoreUnused (resourceName);
    numBytes = 0;
    return nullptr;
#endif
}

PreampModelLibrary::PreampModelLibrary (ResourceLookup lookup)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];
        const auto* name = modelInfo[i].resourceName;
        int numBytes = 0;
        const char* text = lookup != nullptr ? lookup (name, numBytes) : nullptr;
        if (text == nullptr || numBytes <= 0)
        {
            entry.result = juce::Result::fail ("Preamp model: the resource " + juce::String (name) + " is missing");
            continue;
        }

        auto weights = std::make_unique<PreampModelWeights>();
        entry.result = PreampModelWeights::parse (text, static_cast<size_t> (numBytes), *weights);
        if (entry.result.wasOk())
        {
            entry.restingStates = std::make_unique<PreampRestingStates>();
            entry.restingStates->settle (*weights);
            entry.weights = std::move (weights);
        }
        else
            entry.result = juce::Result::fail (juce::String (name) + ": " + entry.result.getErrorMessage());
    }
}

PreampModelLibrary::Model PreampModelLibrary::choose (bool boostOn, bool powerAmpOn) noexcept
{
    if (powerAmpOn)
        return boostOn ? Model::boostPowerAmp : Model::flatPowerAmp;
    return boostOn ? Model::boost : Model::flat;
}

const char* PreampModelLibrary::getResourceName (Model model) noexcept
{
    return modelInfo[indexOf (model)].resourceName;
}

float PreampModelLibrary::getOutputGainDb (Model model) noexcept
{
    return modelInfo[indexOf (model)].outputGainDb;
}

const PreampModelWeights* PreampModelLibrary::getWeights (Model model) const noexcept
{
    return entries[indexOf (model)].weights.get();
}

const PreampRestingStates* PreampModelLibrary::getRestingStates (Model model) const noexcept
{
    return entries[indexOf (model)].restingStates.get();
}

juce::Result PreampModelLibrary::getLoadResult (Model model) const
{
    return entries[indexOf (model)].result;
}

std::shared_ptr<const PreampModelLibrary> PreampModelLibrary::getShared (ResourceLookup lookup)
{
    static std::mutex lock;
    static std::map<ResourceLookup, std::weak_ptr<const PreampModelLibrary>> libraries;

    const std::lock_guard<std::mutex> guard (lock);
    auto& slot = libraries[lookup];
    auto library = slot.lock();
    if (library == nullptr)
    {
        library = std::make_shared<const PreampModelLibrary> (lookup);
        slot = library;
    }
    return library;
}
