#include "support/SeededMutator.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>

SeededMutator::SeededMutator (std::vector<std::string> corpusToUse, std::vector<std::string> dictionaryToUse,
                              std::uint32_t seed)
    : corpus (std::move (corpusToUse)), dictionary (std::move (dictionaryToUse)), random (seed)
{
    if (corpus.empty())
        corpus.emplace_back();
    if (dictionary.empty())
        dictionary.emplace_back (" ");
}

std::string SeededMutator::next()
{
    auto input = pick (corpus);
    const auto mutations = std::uniform_int_distribution<int> (1, 4) (random);
    for (int i = 0; i < mutations; ++i)
        mutate (input);
    return input;
}

const std::string& SeededMutator::pick (const std::vector<std::string>& from)
{
    return from[std::uniform_int_distribution<size_t> (0, from.size() - 1) (random)];
}

size_t SeededMutator::position (const std::string& input, bool forInsertion)
{
    const auto last = forInsertion ? input.size() : (input.empty() ? 0 : input.size() - 1);
    return std::uniform_int_distribution<size_t> (0, last) (random);
}

void SeededMutator::mutate (std::string& input)
{
    auto randomByte = [this] { return (char) std::uniform_int_distribution<int> (0, 255) (random); };
    auto upTo = [this] (size_t maximum) { return std::uniform_int_distribution<size_t> (1, std::max<size_t> (1, maximum)) (random); };

    switch (std::uniform_int_distribution<int> (0, 9) (random))
    {
        case 0:
            if (! input.empty())
                input[position (input, false)] ^= (char) (1 << std::uniform_int_distribution<int> (0, 7) (random));
            break;

        case 1:
            if (! input.empty())
                input[position (input, false)] = randomByte();
            break;

        case 2:
            input.insert (position (input, true), 1, randomByte());
            break;

        case 3:
            if (! input.empty())
            {
                const auto at = position (input, false);
                input.erase (at, upTo (16));
            }
            break;

        case 4:
            if (! input.empty())
            {
                const auto at = position (input, false);
                const auto piece = input.substr (at, upTo (32));
                input.insert (position (input, true), piece);
            }
            break;

        case 5:
        case 6:
            input.insert (position (input, true), pick (dictionary));
            break;

        case 7:
        {
            const auto& other = pick (corpus);
            input = input.substr (0, position (input, true)) + other.substr (position (other, true));
            break;
        }

        case 8:
            input.resize (position (input, true));
            break;

        default:
        {
            // A long run of one token: deep nesting, long numbers, long strings.
            const auto& token = pick (dictionary);
            const auto count = std::uniform_int_distribution<int> (0, 3) (random) == 0 ? upTo (70000) : upTo (64);
            std::string run;
            for (size_t i = 0; i < count && run.size() < 200000; ++i)
                run += token;
            input.insert (position (input, true), run);
            break;
        }
    }
}

std::vector<std::string> SeededMutator::readCorpus (const std::string& folder)
{
    auto files = juce::File (folder).findChildFiles (juce::File::findFiles, false);
    files.sort();

    std::vector<std::string> entries;
    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        if (file.loadFileAsData (data))
            entries.emplace_back (static_cast<const char*> (data.getData()), data.getSize());
    }
    return entries;
}

std::uint32_t SeededMutator::seedFromEnvironment (const char* variable, std::uint32_t fallback)
{
    const auto* text = std::getenv (variable);
    return text != nullptr && *text != 0 ? (std::uint32_t) std::strtoul (text, nullptr, 10) : fallback;
}

int SeededMutator::countFromEnvironment (const char* variable, int fallback)
{
    const auto* text = std::getenv (variable);
    return text != nullptr && *text != 0 ? std::max (0, std::atoi (text)) : fallback;
}
