#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>
#include <vector>

/** The VST3 interfaces of the built plug-in, for calls that JUCE's hosting does not
    make as other hosts do: bus arrangements and process data of a host's choosing,
    raw state streams, raw events. The plug-in is loaded, initialised and connected
    by JUCE's hosting (support/Vst3PluginHost); everything here allocates nothing
    once built, so that it can run on a test's audio thread. */
namespace Vst3Interfaces
{
    /** The audio component and processor of a hosted plug-in. */
    class Plugin
    {
    public:
        explicit Plugin (juce::AudioPluginInstance& hosted);
        ~Plugin();

        Steinberg::Vst::IComponent& component() { return *audioComponent; }
        Steinberg::Vst::IAudioProcessor& processor() { return *audioProcessor; }

        /** The VST3 ID of the hosted parameter with this shown name (the test fails without it). */
        Steinberg::Vst::ParamID idOf (const juce::String& shownName) const;

        /** Sample rate and block size, then the component active and processing. */
        void start (double sampleRate, int blockSize);
        /** Processing stopped and the component inactive. */
        void stop();

    private:
        juce::AudioPluginInstance& instance;
        Steinberg::Vst::IComponent* audioComponent = nullptr;
        Steinberg::Vst::IAudioProcessor* audioProcessor = nullptr;
        bool started = false;
    };

    /** A fixed-capacity event list. */
    class EventList final : public Steinberg::Vst::IEventList
    {
    public:
        void clear() { count = 0; }

        Steinberg::int32 PLUGIN_API getEventCount() override { return count; }
        Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;
        Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        std::array<Steinberg::Vst::Event, 64> events {};
        Steinberg::int32 count = 0;
    };

    /** Fixed-capacity parameter changes: one point per parameter and block. */
    class ParameterChanges final : public Steinberg::Vst::IParameterChanges
    {
    public:
        void clear() { count = 0; }
        void add (Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value);

        Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                        Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

    private:
        class Queue final : public Steinberg::Vst::IParamValueQueue
        {
        public:
            Steinberg::Vst::ParamID id = 0;
            Steinberg::int32 offset = 0;
            double value = 0.0;
            Steinberg::int32 points = 0;

            Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
            Steinberg::int32 PLUGIN_API getPointCount() override { return points; }
            Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                    Steinberg::Vst::ParamValue& pointValue) override;
            Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue pointValue,
                                                    Steinberg::int32& index) override;

            Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override;
            Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
            Steinberg::uint32 PLUGIN_API release() override { return 1; }
        };

        std::array<Queue, 32> queues;
        Steinberg::int32 count = 0;
    };

    /** One input and one output bus of the given channel counts, 32-bit, with the
        events and parameter changes above: a block as a host hands it. */
    class Block
    {
    public:
        Block (int inputChannels, int outputChannels, int blockSize);

        juce::AudioBuffer<float> input, output;
        EventList events;
        ParameterChanges changes;

        /** Hands the block to the processor; the output buffer holds the result. */
        Steinberg::tresult processWith (Steinberg::Vst::IAudioProcessor& processor);

    private:
        std::vector<float*> inputPointers, outputPointers;
        Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
        Steinberg::Vst::ProcessData data {};
    };

    /** The module's factory information, read through its exported GetPluginFactory. */
    Steinberg::PFactoryInfo factoryInfoOfBuiltModule();
}
