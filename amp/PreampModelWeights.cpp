#include "PreampModelWeights.h"

#include <cmath>
#include <memory>

namespace
{
    using Result = juce::Result;

    Result fail (const juce::String& message)
    {
        return Result::fail ("Preamp model: " + message);
    }

    /** Last entry of a shape such as [null, null, 32]. */
    Result readLastDimension (const juce::var& shape, const juce::String& what, int expected)
    {
        const auto* dims = shape.getArray();
        if (dims == nullptr || dims->isEmpty())
            return fail (what + " has no shape");

        const auto& last = dims->getLast();
        if (! (last.isInt() || last.isInt64() || last.isDouble()) || static_cast<int> (last) != expected)
            return fail (what + " must have size " + juce::String (expected) + ", found "
                         + juce::JSON::toString (shape, true));
        return Result::ok();
    }

    Result readVector (const juce::var& values, const juce::String& what, float* out, int size)
    {
        const auto* array = values.getArray();
        if (array == nullptr || array->size() != size)
            return fail (what + " must be an array of " + juce::String (size) + " numbers, found "
                         + (array == nullptr ? juce::String ("no array") : juce::String (array->size()) + " entries"));

        for (int i = 0; i < size; ++i)
        {
            const auto& v = array->getReference (i);
            if (! (v.isDouble() || v.isInt() || v.isInt64()))
                return fail (what + " entry " + juce::String (i) + " is not a number");

            const auto number = static_cast<double> (v);
            if (! std::isfinite (number))
                return fail (what + " entry " + juce::String (i) + " is not finite");

            out[i] = static_cast<float> (number);
        }
        return Result::ok();
    }

    Result readMatrix (const juce::var& rows, const juce::String& what, float* out, int numRows, int numColumns)
    {
        const auto* array = rows.getArray();
        if (array == nullptr || array->size() != numRows)
            return fail (what + " must have " + juce::String (numRows) + " rows of " + juce::String (numColumns)
                         + " numbers, found "
                         + (array == nullptr ? juce::String ("no rows") : juce::String (array->size()) + " rows"));

        for (int r = 0; r < numRows; ++r)
        {
            const auto result = readVector (array->getReference (r), what + " row " + juce::String (r),
                                            out + r * numColumns, numColumns);
            if (result.failed())
                return result;
        }
        return Result::ok();
    }

    Result checkLayer (const juce::var& layer, int index, const char* type, int units, int numWeightArrays)
    {
        const auto name = "layer " + juce::String (index + 1);
        if (! layer.isObject())
            return fail (name + " is not an object");

        if (layer["type"].toString() != type)
            return fail (name + " must be of type \"" + type + "\", found \"" + layer["type"].toString() + "\"");

        if (layer.hasProperty ("activation") && layer["activation"].toString().isNotEmpty())
            return fail (name + " has activation \"" + layer["activation"].toString()
                         + "\"; only the plain layer is supported");

        if (auto result = readLastDimension (layer["shape"], name, units); result.failed())
            return result;

        const auto* weights = layer["weights"].getArray();
        if (weights == nullptr || weights->size() != numWeightArrays)
            return fail (name + " must have " + juce::String (numWeightArrays) + " weight arrays");

        return Result::ok();
    }
}

juce::Result PreampModelWeights::parse (const char* text, size_t numBytes, PreampModelWeights& weights)
{
    if (text == nullptr || numBytes == 0)
        return fail ("the model text is empty");

    juce::var model;
    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (text, static_cast<int> (numBytes)), model);
    if (parsed.failed())
        return fail ("the model text is not valid JSON (" + parsed.getErrorMessage() + ")");

    if (! model.isObject())
        return fail ("the model text is not a JSON object");

    if (auto result = readLastDimension (model["in_shape"], "the input", numInputs); result.failed())
        return result;

    const auto* layers = model["layers"].getArray();
    if (layers == nullptr || layers->size() != 2)
        return fail ("the model must have exactly two layers (lstm, dense)");

    const auto& lstm = layers->getReference (0);
    const auto& dense = layers->getReference (1);
    if (auto result = checkLayer (lstm, 0, "lstm", numUnits, 3); result.failed())
        return result;
    if (auto result = checkLayer (dense, 1, "dense", 1, 2); result.failed())
        return result;

    // Read into a scratch copy so a model that fails half-way changes nothing.
    auto scratch = std::make_unique<PreampModelWeights>();
    const auto& lstmWeights = *lstm["weights"].getArray();
    const auto& denseWeights = *dense["weights"].getArray();

    Result result = readMatrix (lstmWeights[0], "lstm input kernel", scratch->inputKernel.data(), numInputs, numGateColumns);
    if (result.wasOk())
        result = readMatrix (lstmWeights[1], "lstm recurrent kernel", scratch->recurrentKernel.data(), numUnits, numGateColumns);
    if (result.wasOk())
        result = readVector (lstmWeights[2], "lstm bias", scratch->bias.data(), numGateColumns);
    if (result.wasOk())
        result = readMatrix (denseWeights[0], "dense kernel", scratch->denseKernel.data(), numUnits, 1);
    if (result.wasOk())
        result = readVector (denseWeights[1], "dense bias", &scratch->denseBias, 1);
    if (result.failed())
        return result;

    weights = *scratch;
    return Result::ok();
}
