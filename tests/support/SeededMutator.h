#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

/** Makes fuzzing inputs from a small corpus by random mutations drawn from one
    seed, so that a run (and any input it finds) can be repeated from its seed.

    Each input is a corpus entry with one to four mutations: bit flips, random
    bytes inserted, replaced or deleted, ranges duplicated or cut, dictionary
    tokens inserted, splices with another entry, and long runs of one token
    (for nesting depth). */
class SeededMutator
{
public:
    SeededMutator (std::vector<std::string> corpus, std::vector<std::string> dictionary, std::uint32_t seed);

    std::string next();

    /** Every file of a folder, in name order: a corpus. */
    static std::vector<std::string> readCorpus (const std::string& folder);

    /** The seed in the environment variable, or the given default; the same for
        a run count. */
    static std::uint32_t seedFromEnvironment (const char* variable, std::uint32_t fallback);
    static int countFromEnvironment (const char* variable, int fallback);

private:
    void mutate (std::string& input);
    size_t position (const std::string& input, bool forInsertion);
    const std::string& pick (const std::vector<std::string>& from);

    std::vector<std::string> corpus, dictionary;
    std::mt19937 random;
};
