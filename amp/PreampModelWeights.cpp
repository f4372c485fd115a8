/*
 * Turns a model text (JSON) into PreampModelWeights, or into a failed Result that says what does
 * not match. parse checks the input shape and the two layers (lstm, then dense) before reading any
 * number. The checks cover each layer's type, activation, last shape dimension and count of weight
 * arrays. Kernels and biases are then read into a scratch copy, and the caller's weights change
 * only when every read succeeds. A missing key reads as JSON null through member, so the checks
 * need no separate presence test.
 */
#include "PreampModelWeights.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

namespace
{
    using Result = juce::Result;
    using Json = nlohmann::json;

    Result fail (const juce::String& message)
    {
        // Every failure message carries the same prefix, so a caller can report it as it is.
        return Result::fail ("Preamp model: " + message);
    }

    juce::String describe (const Json& value)
    {
        // Gives compact JSON text for messages: a shape [null, null, 32] prints as [null,null,32].
        return juce::String::fromUTF8 (value.dump().c_str());
    }

    /** Last entry of a shape such as [null, null, 32]. */
    Result readLastDimension (const Json& shape, const juce::String& what, int expected)
    {
        // An empty or non-array shape fails here, before back() is called on it.
        if (! shape.is_array() || shape.empty())
            return fail (what + " has no shape");

        const auto& last = shape.back();
        // Compared as a number: a huge size must not overflow a conversion to int.
        if (! last.is_number() || std::trunc (last.get<double>()) != static_cast<double> (expected))
            return fail (what + " must have size " + juce::String (expected) + ", found " + describe (shape));
        return Result::ok();
    }

    Result readVector (const Json& values, const juce::String& what, float* out, int size)
    {
        // The length is checked first, so values[i] in the loop below always stays in range.
        if (! values.is_array() || values.size() != static_cast<size_t> (size))
            return fail (what + " must be an array of " + juce::String (size) + " numbers, found "
                         + (values.is_array() ? juce::String ((int) values.size()) + " entries" : juce::String ("no array")));

        for (int i = 0; i < size; ++i)
        {
            const auto& v = values[static_cast<size_t> (i)];
            // A failure here may leave out partly written, which is why parse reads into a scratch
            // copy.
            if (! v.is_number())
                return fail (what + " entry " + juce::String (i) + " is not a number");

            const auto number = v.get<double>();
            if (! std::isfinite (number))
                return fail (what + " entry " + juce::String (i) + " is not finite");

            out[i] = static_cast<float> (number);
        }
        return Result::ok();
    }

    Result readMatrix (const Json& rows, const juce::String& what, float* out, int numRows, int numColumns)
    {
        if (! rows.is_array() || rows.size() != static_cast<size_t> (numRows))
            return fail (what + " must have " + juce::String (numRows) + " rows of " + juce::String (numColumns)
                         + " numbers, found "
                         + (rows.is_array() ? juce::String ((int) rows.size()) + " rows" : juce::String ("no rows")));

        // Row r lands at out + r * numColumns. For the lstm input kernel (2 rows of 128), row 1
        // starts at offset 128. The first bad row's message names its row and entry.
        for (int r = 0; r < numRows; ++r)
        {
            const auto result = readVector (rows[static_cast<size_t> (r)], what + " row " + juce::String (r),
                                            out + r * numColumns, numColumns);
            if (result.failed())
                return result;
        }
        return Result::ok();
    }

    /** A member of an object, or null when the object has none. */
    const Json& member (const Json& object, const char* key)
    {
        // A static null outlives the call, so a reference to it can be returned for a missing key
        // or a non-object.
        static const Json none;
        if (! object.is_object())
            return none;
        const auto found = object.find (key);
        return found != object.end() ? *found : none;
    }

    juce::String textOf (const Json& value)
    {
        // Strings give their text and null gives empty text; any other value gives its JSON text,
        // so a non-string activation still counts as present.
        return value.is_string() ? juce::String::fromUTF8 (value.get_ref<const std::string&>().c_str())
                                 : (value.is_null() ? juce::String() : describe (value));
    }

    Result checkLayer (const Json& layer, int index, const char* type, int units, int numWeightArrays)
    {
        // Layers are numbered from 1 in messages while index counts from 0.
        const auto name = "layer " + juce::String (index + 1);
        if (! layer.is_object())
            return fail (name + " is not an object");

        if (textOf (member (layer, "type")) != type)
            return fail (name + " must be of type \"" + type + "\", found \"" + textOf (member (layer, "type")) + "\"");

        // The layer passes only when the activation is absent, null or an empty string.
        if (const auto activation = textOf (member (layer, "activation")); activation.isNotEmpty())
            return fail (name + " has activation \"" + activation + "\"; only the plain layer is supported");

        // The last dimension must equal the unit count: 32 for the lstm, 1 for the dense layer.
        if (auto result = readLastDimension (member (layer, "shape"), name, units); result.failed())
            return result;

        const auto& weights = member (layer, "weights");
        // The lstm needs 3 arrays (input kernel, recurrent kernel, bias) and the dense layer 2
        // (kernel, bias). This count lets parse index weights[0..2] without further checks.
        if (! weights.is_array() || weights.size() != static_cast<size_t> (numWeightArrays))
            return fail (name + " must have " + juce::String (numWeightArrays) + " weight arrays");

        return Result::ok();
    }
}

juce::Result PreampModelWeights::parse (const char* text, size_t numBytes, PreampModelWeights& weights)
{
    if (text == nullptr || numBytes == 0)
        return fail ("the model text is empty");

    // nlohmann's reader rather than JUCE's: less than half the time on the
    // models' thousands of numbers, which every new process reads.
    Json model;
    try
    {
        // The iterator range means the text need not end in a zero byte. Malformed text throws,
        // and the handler below turns it into a failed Result.
        model = Json::parse (text, text + numBytes);
    }
    catch (const Json::exception& error)
    {
        return fail ("the model text is not valid JSON (" + juce::String::fromUTF8 (error.what()) + ")");
    }

    if (! model.is_object())
        return fail ("the model text is not a JSON object");

    // in_shape must end in numInputs (2), the sample and the gain.
    if (auto result = readLastDimension (member (model, "in_shape"), "the input", numInputs); result.failed())
        return result;

    const auto& layers = member (model, "layers");
    if (! layers.is_array() || layers.size() != 2)
        return fail ("the model must have exactly two layers (lstm, dense)");

    const auto& lstm = layers[0];
    const auto& dense = layers[1];
    // Both layers are checked before anything is read, so a wrong structure fails without touching
    // scratch.
    if (auto result = checkLayer (lstm, 0, "lstm", numUnits, 3); result.failed())
        return result;
    if (auto result = checkLayer (dense, 1, "dense", 1, 2); result.failed())
        return result;

    // Read into a scratch copy so a model that fails half-way changes nothing.
    auto scratch = std::make_unique<PreampModelWeights>();
    const auto& lstmWeights = member (lstm, "weights");
    const auto& denseWeights = member (dense, "weights");

    // Each read runs only while all before it succeeded, so the first failure's message is the one
    // returned. The dense kernel is read as 32 rows of one column.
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

    // The caller's weights are copied only here, after every read has succeeded.
    weights = *scratch;
    return Result::ok();
}
