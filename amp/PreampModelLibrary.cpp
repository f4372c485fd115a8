#include "PreampModelLibrary.h"

#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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
    // The models are read and settled side by side, each into its own entry:
    // a host that loads the first instance waits for the slowest model, not
    // for all four in a row. Where no thread can be started, a model is
    // loaded here instead. Nothing may throw past a helper (or past this
    // thread while helpers run): a model that runs out of memory is reported
    // as unavailable.
    const auto load = [this, lookup] (size_t index) noexcept
    {
        try
        {
            loadEntry (index, lookup);
        }
        catch (const std::exception& error)
        {
            entries[index].result = juce::Result::fail ("Preamp model: " + juce::String (modelInfo[index].resourceName)
                                                        + " could not be loaded (" + error.what() + ")");
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve (entries.size());
    for (size_t i = 1; i < entries.size(); ++i)
    {
        try
        {
            helpers.emplace_back (load, i);
        }
        catch (const std::system_error&)
        {
            load (i);
        }
    }

    load (0);

    for (auto& helper : helpers)
        helper.join();
}

void PreampModelLibrary::loadEntry (size_t index, ResourceLookup lookup)
{
    auto& entry = entries[index];
    const auto* name = modelInfo[index].resourceName;
    int numBytes = 0;
    const char* text = lookup != nullptr ? lookup (name, numBytes) : nullptr;
    if (text == nullptr || numBytes <= 0)
    {
        entry.result = juce::Result::fail ("Preamp model: the resource " + juce::String (name) + " is missing");
        return;
    }

    auto weights = std::make_unique<PreampModelWeights>();
    entry.result = PreampModelWeights::parse (text, static_cast<size_t> (numBytes), *weights);
    if (entry.result.failed())
    {
        entry.result = juce::Result::fail (juce::String (name) + ": " + entry.result.getErrorMessage());
        return;
    }

    entry.restingStates = std::make_unique<PreampRestingStates>();
    entry.restingStates->settle (*weights);
    entry.weights = std::move (weights);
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
