#pragma once

#include "PreampModelWeights.h"
#include "PreampRestingStates.h"

#include <array>
#include <memory>

/** The four built-in preamp models, found by resource name, parsed and
    settled (their resting states found) once when the library is built, so
    that switching models on the audio thread only copies what is ready.

    Which model plays, and its output gain, follows the boost and power-amp
    switches:
        power amp on,  boost on  -> "BOOST_PWR_json", -6 dB
        power amp on,  boost off -> "FLAT_PWR_json",  -6 dB
        power amp off, boost on  -> "BOOST_json",     -4 dB
        power amp off, boost off -> "FLAT_json",      -4 dB
*/
class PreampModelLibrary
{
public:
    enum class Model { boostPowerAmp, flatPowerAmp, boost, flat };
    static constexpr int numModels = 4;

    /** Same form as the embedded resource table's look-up: the bytes of the
        named resource and their count, or nullptr when there is none. The
        library calls it from several threads at once. */
    using ResourceLookup = const char* (*) (const char* resourceName, int& numBytes);

    /** Looks the models up in the embedded resource table. */
    static const char* findEmbeddedResource (const char* resourceName, int& numBytes);

    explicit PreampModelLibrary (ResourceLookup lookup = findEmbeddedResource);

    /** A library for this look-up shared by everyone who holds it: built on
        first use and kept while someone holds it, as building one takes
        milliseconds per model. Not for the audio thread. */
    static std::shared_ptr<const PreampModelLibrary> getShared (ResourceLookup lookup = findEmbeddedResource);

    static Model choose (bool boostOn, bool powerAmpOn) noexcept;
    static const char* getResourceName (Model model) noexcept;
    static float getOutputGainDb (Model model) noexcept;

    /** The parsed weights, or nullptr when the model was missing or did not parse. */
    const PreampModelWeights* getWeights (Model model) const noexcept;

    /** The model's resting states, or nullptr when the model is unavailable. */
    const PreampRestingStates* getRestingStates (Model model) const noexcept;

    /** Why a model is unavailable (ok when it loaded). */
    juce::Result getLoadResult (Model model) const;

private:
    struct Entry
    {
        std::unique_ptr<PreampModelWeights> weights;
        std::unique_ptr<PreampRestingStates> restingStates;
        juce::Result result { juce::Result::ok() };
    };

    /** Reads, checks and settles one model into its entry (which only this call touches). */
    void loadEntry (size_t index, ResourceLookup lookup);

    std::array<Entry, numModels> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreampModelLibrary)
};
