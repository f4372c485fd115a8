#include <gtest/gtest.h>

#include "Vst3Interfaces.h"
#include "WidgetTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/Vst3PluginHost.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// Every allocation made on the host's audio thread while the built VST3
// processes, counted in the host process (the C library's allocations and
// operator new, of the plug-in, of JUCE's VST3 client and of the host alike):
// none, block after block, whatever the host changes meanwhile and whether the
// plug-in's window is open or not.

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int warmUpBlocks = 50;
    constexpr int countedBlocks = 400;

    enum class Changes { none, parameters, midiControllers, systemExclusive };

    struct AllocationCase
    {
        const char* name;
        Changes changes;
    };

    std::ostream& operator<< (std::ostream& out, const AllocationCase& c) { return out << c.name; }

    /** The hosted plug-in, running on an audio thread of the test's own as a
        host runs it, with the message thread free for the window. */
    class AudioThreadRun
    {
    public:
        AudioThreadRun()
        {
            // Controller 7 drives the input gain and controller 64 the preamp switch.
            EXPECT_TRUE (home.writeMidiMap ("input-gain=\"C7\" stomp-on=\"C64_127\""));
            host = std::make_unique<Vst3PluginHost> (sampleRate, blockSize);
            if (host->isLoaded())
                plugin = std::make_unique<Vst3Interfaces::Plugin> (host->instance());
        }

        ~AudioThreadRun()
        {
            closeWindow();
            plugin.reset();
            host.reset();
        }

        bool isLoaded() const { return plugin != nullptr; }

        void openWindow()
        {
            window.reset (host->instance().createEditorIfNeeded());
            ASSERT_NE (window, nullptr);
            window->setTopLeftPosition (50, 50);
            window->addToDesktop (0);
            window->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        }

        void closeWindow()
        {
            if (window == nullptr)
                return;
            host->instance().editorBeingDeleted (window.get());
            window.reset();
        }

        /** Plays the blocks on the audio thread, the message loop running meanwhile;
            returns the allocations made in the counted blocks. */
        std::size_t play (Changes changes)
        {
            plugin->start (sampleRate, blockSize);

            struct Ids { Vst::ParamID transpose, boost, mix, gain, cc7, cc64; };
            const Ids ids { plugin->idOf ("Input Transpose"), plugin->idOf ("Kestrovan: Boost"), plugin->idOf ("Cab: Mix"),
                            plugin->idOf ("Kestrovan: Gain"), plugin->idOf ("MIDI CC 0|7"), plugin->idOf ("MIDI CC 0|64") };

            std::atomic<bool> done { false };
            std::size_t allocations = 0;
            Vst3Interfaces::Block block (2, 2, blockSize);

            std::thread audio ([&]
            {
                double phase = 0.0;
                for (int index = 0; index < warmUpBlocks + countedBlocks; ++index)
                {
                    for (int i = 0; i < blockSize; ++i, phase += 0.03)
                        block.input.setSample (0, i, 0.2f * (float) std::sin (phase)), block.input.setSample (1, i, block.input.getSample (0, i));

                    block.changes.clear();
                    block.events.clear();
                    // The C library allocates a loaded module's thread-local storage on a
                    // thread's first use of it: once per audio thread, here at its first
                    // parameter change, which the warm-up makes.
                    if (index >= warmUpBlocks || index == 0)
                        addChanges (block.changes, index == 0 ? Changes::parameters : changes, ids, index);
                    if (index >= warmUpBlocks && changes == Changes::systemExclusive)
                        addSystemExclusiveEvents (block.events);

                    const AllocationCounter::Scope scope;
                    block.processWith (plugin->processor());
                    if (index >= warmUpBlocks)
                        allocations += scope.allocationsSince();

                    // About the pace of a host, so that the window sees the changes as they come.
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
                done = true;
            });

            while (! done)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            audio.join();

            plugin->stop();
            return allocations;
        }

    private:
        template <typename Ids>
        static void addChanges (Vst3Interfaces::ParameterChanges& changes, Changes kind, const Ids& ids, int index)
        {
            const auto step = (double) (index % 25) / 24.0;
            switch (kind)
            {
                case Changes::none:
                    break;

                case Changes::parameters:
                    changes.add (ids.transpose, 0, step);
                    changes.add (ids.boost, 17, index % 2);
                    changes.add (ids.mix, 64, 1.0 - step);
                    changes.add (ids.gain, 128, step);
                    break;

                case Changes::midiControllers:
                    // A host hands controllers to a VST3 plug-in as changes of its controller parameters.
                    changes.add (ids.cc7, 3, step);
                    changes.add (ids.cc64, 90, (index / 10) % 2);
                    break;

                case Changes::systemExclusive:
                    break;
            }
        }

        /** Messages a controller or an interface sends unasked: identity replies and
            editors' dumps, short and long (the bytes between 0xF0 and 0xF7, as VST3 hands them). */
        static void addSystemExclusiveEvents (Vst3Interfaces::EventList& events)
        {
            static const std::vector<juce::uint8> payload (4000, 0x11);
            for (const auto size : { 6u, 9u, 100u, 4000u })
            {
                Vst::Event e {};
                e.type = Vst::Event::kDataEvent;
                e.sampleOffset = 10;
                e.data.type = Vst::DataEvent::kMidiSysEx;
                e.data.size = size;
                e.data.bytes = payload.data();
                events.addEvent (e);
            }
        }

        TemporaryHome home;
        std::unique_ptr<Vst3PluginHost> host;
        std::unique_ptr<Vst3Interfaces::Plugin> plugin;
        std::unique_ptr<juce::AudioProcessorEditor> window;
    };

    const auto allocationCases = ::testing::Values (AllocationCase { "PlainBlocks", Changes::none },
                                                    AllocationCase { "AutomatedParameters", Changes::parameters },
                                                    AllocationCase { "MappedMidiControllers", Changes::midiControllers },
                                                    AllocationCase { "SystemExclusiveMessages", Changes::systemExclusive });

    std::string caseName (const ::testing::TestParamInfo<AllocationCase>& info) { return info.param.name; }
}

class Vst3AudioThreadAllocations : public ::testing::TestWithParam<AllocationCase> {};

TEST_P (Vst3AudioThreadAllocations, NoneWithTheWindowClosed)
{
    AudioThreadRun run;
    ASSERT_TRUE (run.isLoaded());
    EXPECT_EQ (run.play (GetParam().changes), 0u);
}

// The window follows the changes on its own timer: the audio thread only
// leaves them for it to pick up.
TEST_P (Vst3AudioThreadAllocations, NoneWithTheWindowOpen)
{
    tolerateXErrors();
    WidgetTestSupport::PointerLock displayLock;
    AudioThreadRun run;
    ASSERT_TRUE (run.isLoaded());
    run.openWindow();
    EXPECT_EQ (run.play (GetParam().changes), 0u);
}

INSTANTIATE_TEST_SUITE_P (Hosts, Vst3AudioThreadAllocations, allocationCases, caseName);
