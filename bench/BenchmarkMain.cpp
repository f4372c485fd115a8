#include <benchmark/benchmark.h>

#include "AutomationDuration.h"
#include "PreampNetworkKernel.h"

#include <fstream>
#include <string>

// The benchmarks' own entry point: figures mean little without the machine
// they came from, so every run names its CPU (as /proc/cpuinfo gives it) and
// the network kernel the chain picks on it, next to Google Benchmark's own
// context (cores, caches, load).

namespace
{
    /** The value of the first "key : value" line of /proc/cpuinfo with this key, or "". */
    std::string cpuInfoField (const std::string& key)
    {
        std::ifstream cpuInfo ("/proc/cpuinfo");
        for (std::string line; std::getline (cpuInfo, line);)
        {
            const auto colon = line.find (':');
            if (colon == std::string::npos)
                continue;

            auto name = line.substr (0, colon);
            name.erase (name.find_last_not_of (" \t") + 1);
            if (name != key)
                continue;

            const auto start = line.find_first_not_of (" \t", colon + 1);
            return start == std::string::npos ? std::string() : line.substr (start);
        }
        return {};
    }

    void addMachineContext()
    {
        const auto model = cpuInfoField ("model name");
        benchmark::AddCustomContext ("cpu_model", model.empty() ? "unknown" : model);

        const auto family = cpuInfoField ("cpu family");
        if (! family.empty())
            benchmark::AddCustomContext ("cpu_family_model_stepping",
                                         family + "/" + cpuInfoField ("model") + "/" + cpuInfoField ("stepping"));

        benchmark::AddCustomContext ("network_kernel", PreampNetworkKernel::getName (PreampNetworkKernel::best()));
    }
}

int main (int argc, char** argv)
{
    addMachineContext();
    AutomationDuration::takeFromArguments (argc, argv);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
