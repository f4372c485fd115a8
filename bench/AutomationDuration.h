#pragma once

#include <cstdlib>
#include <cstring>

/** How long the automated-chain benchmarks play, in seconds: a short default
    for a quick look, "--automation_seconds=300" for the five-minute figures.
    The flag is taken out of the arguments before Google Benchmark reads them. */
namespace AutomationDuration
{
    inline double& seconds() noexcept
    {
        static double value = 20.0;
        return value;
    }

    inline void takeFromArguments (int& argc, char** argv) noexcept
    {
        constexpr const char* flag = "--automation_seconds=";
        int kept = 0;

        for (int i = 0; i < argc; ++i)
        {
            if (i > 0 && std::strncmp (argv[i], flag, std::strlen (flag)) == 0)
            {
                const auto value = std::atof (argv[i] + std::strlen (flag));
                if (value > 0.0)
                    seconds() = value;
                continue;
            }
            argv[kept++] = argv[i];
        }
        argc = kept;
    }
}
