#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "Editor.h"
#include "FilmstripFrames.h"
#include "Processor.h"

// What opening the product window costs: the time until it is built and painted
// once at its first size, the memory it holds while open, and what stays after
// it closes. Each pass starts as the process's first window does: no artwork in
// the image cache. Memory is the C library's heap in use (arenas and mapped
// blocks) and the process's resident size.

namespace
{
    double heapMegabytes()
    {
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    }

    double residentMegabytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    void settle (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    void BM_FirstWindowOpensAndCloses (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        Processor processor;
        processor.prepareToPlay (48000.0, 256);

        double firstOpen = -1.0, fastestOpen = 1.0e9;
        double openHeap = 0.0, closedHeap = 0.0, openResident = 0.0, closedResident = 0.0;

        for (auto _ : state)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            FilmstripFrames::releaseUnused();
            malloc_trim (0);
            const auto heapBefore = heapMegabytes();
            const auto residentBefore = residentMegabytes();
            state.ResumeTiming();

            const auto began = std::chrono::steady_clock::now();
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            {
                juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
                juce::Graphics g (image);
                editor->paintEntireComponent (g, true);
            }
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();

            state.PauseTiming();
            if (firstOpen < 0.0)
                firstOpen = seconds;
            fastestOpen = std::min (fastestOpen, seconds);
            openHeap = std::max (openHeap, heapMegabytes() - heapBefore);
            openResident = std::max (openResident, residentMegabytes() - residentBefore);

            processor.editorBeingDeleted (editor.get());
            editor.reset();
            settle (2500); // the window's posted work, delayed checks and memory release run
            closedHeap = std::max (closedHeap, heapMegabytes() - heapBefore);
            closedResident = std::max (closedResident, residentMegabytes() - residentBefore);
            state.ResumeTiming();
        }

        state.counters["first_open_ms"] = 1000.0 * firstOpen;
        state.counters["fastest_open_ms"] = 1000.0 * fastestOpen;
        state.counters["open_heap_MB"] = openHeap;
        state.counters["open_rss_MB"] = openResident;
        state.counters["closed_heap_MB"] = closedHeap;
        state.counters["closed_rss_MB"] = closedResident;
    }
}

BENCHMARK (BM_FirstWindowOpensAndCloses)->Unit (benchmark::kMillisecond)->Iterations (5);
