/*
 * Test-side VST3 host pieces: a Plugin wrapper that reaches a hosted instance's component and
 * audio processor and drives setup, activation and processing; fixed-capacity event and
 * parameter-change lists that the plug-in reads during process; a Block that wires buffers, those
 * lists and one ProcessData together; and a reader of the built module's factory info. A Block's
 * ProcessData points into its own buffers, pointer vectors and lists, so it is filled once in the
 * constructor and reused by every processWith. Plugin::start must precede processing, and stop may
 * run any number of times.
 */
#include "Vst3Interfaces.h"

#include "support/Vst3Component.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

using namespace Steinberg;

namespace
{
    // A TUID is a 16-byte array, so equality is a byte compare over the whole array.
    bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

    // Shared queryInterface for the helper lists. It answers for the one interface each implements
    // and for FUnknown, without adding a reference, so the helper must outlive any pointer it
    // hands out.
    template <typename Interface>
    tresult answerFor (Interface* self, const TUID iid, void** object)
    {
        if (sameIid (iid, Interface::iid) || sameIid (iid, FUnknown::iid))
        {
            *object = self;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }
}

namespace Vst3Interfaces
{
    // The component comes from vst3ComponentOf. The audio processor is a queried, counted
    // reference that the destructor releases. A missing interface fails the test without throwing.
    Plugin::Plugin (juce::AudioPluginInstance& hosted) : instance (hosted)
    {
        audioComponent = vst3ComponentOf (hosted);
        if (audioComponent == nullptr
            || audioComponent->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&audioProcessor)) != kResultOk)
            ADD_FAILURE() << "the hosted plug-in has no VST3 audio processor";
    }

    // Stops first, so processing is off and the component is inactive before the processor
    // reference is dropped.
    Plugin::~Plugin()
    {
        stop();
        if (audioProcessor != nullptr)
            audioProcessor->release();
    }

    // Matches the name the host shows, asked for up to 100 characters, and turns the hosted
    // parameter's ID string into a ParamID. An unknown name fails the test and yields kNoParamId.
    Vst::ParamID Plugin::idOf (const juce::String& shownName) const
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (100) == shownName)
                if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                    return (Vst::ParamID) hosted->getParameterID().getLargeIntValue();

        ADD_FAILURE() << "no parameter " << shownName;
        return Vst::kNoParamId;
    }

    // Setup while inactive, then activation, then setProcessing(true). started tells stop that
    // there is something to undo.
    void Plugin::start (double sampleRate, int blockSize)
    {
        Vst::ProcessSetup setup {};
        setup.processMode = Vst::kRealtime;
        setup.symbolicSampleSize = Vst::kSample32;
        setup.maxSamplesPerBlock = blockSize;
        setup.sampleRate = sampleRate;
        EXPECT_EQ (audioProcessor->setupProcessing (setup), kResultOk);
        EXPECT_EQ (audioComponent->setActive (true), kResultOk);
        audioProcessor->setProcessing (true);
        started = true;
    }

    // Undoes start in reverse order. A repeat call, or a call without start, does nothing, which
    // lets the destructor call it unconditionally.
    void Plugin::stop()
    {
        if (! started)
            return;

        audioProcessor->setProcessing (false);
        audioComponent->setActive (false);
        started = false;
    }

    //==============================================================================
    tresult EventList::getEvent (int32 index, Vst::Event& e)
    {
        if (index < 0 || index >= count)
            return kInvalidArgument;

        e = events[(size_t) index];
        return kResultOk;
    }

    tresult EventList::addEvent (Vst::Event& e)
    {
        // Capacity is the fixed size of events. A full list refuses with kOutOfMemory instead of
        // growing.
        if (count >= (int32) events.size())
            return kOutOfMemory;

        events[(size_t) count++] = e;
        return kResultOk;
    }

    tresult EventList::queryInterface (const TUID requested, void** object) { return answerFor<Vst::IEventList> (this, requested, object); }

    //==============================================================================
    void ParameterChanges::add (Vst::ParamID id, int32 offset, double value)
    {
        // addParameterData finds or claims the queue for id and reports its slot in index. If the
        // list is full it returns null and the change is dropped.
        int32 index = 0;
        if (auto* queue = addParameterData (id, index))
            queue->addPoint (offset, value, index);
    }

    Vst::IParamValueQueue* ParameterChanges::getParameterData (int32 index)
    {
        return index >= 0 && index < count ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
    {
        // An id already present reuses its queue. For example, add(gain, 0, 0.8) then add(gain, 0,
        // 0.1) in one block leaves one queue holding 0.1.
        for (index = 0; index < count; ++index)
            if (queues[(size_t) index].id == id)
                return &queues[(size_t) index];

        if (count >= (int32) queues.size())
            return nullptr;

        // The claimed slot may hold an earlier queue's values, so its id and point count are
        // reset.
        index = count++;
        auto& queue = queues[(size_t) index];
        queue.id = id;
        queue.points = 0;
        return &queue;
    }

    tresult ParameterChanges::queryInterface (const TUID requested, void** object)
    {
        return answerFor<Vst::IParameterChanges> (this, requested, object);
    }

    tresult ParameterChanges::Queue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue)
    {
        // A queue holds at most one point, so only index 0 exists, and only once a point has been
        // added.
        if (index != 0 || points == 0)
            return kInvalidArgument;

        sampleOffset = offset;
        pointValue = value;
        return kResultOk;
    }

    tresult ParameterChanges::Queue::addPoint (int32 sampleOffset, Vst::ParamValue pointValue, int32& index)
    {
        // One point per block: a later one replaces it.
        offset = sampleOffset;
        value = pointValue;
        points = 1;
        // addPoint always reports slot 0, since the single point is overwritten rather than
        // appended.
        index = 0;
        return kResultOk;
    }

    tresult ParameterChanges::Queue::queryInterface (const TUID requested, void** object)
    {
        return answerFor<Vst::IParamValueQueue> (this, requested, object);
    }

    //==============================================================================
    Block::Block (int inputChannels, int outputChannels, int blockSize)
        : input (juce::jmax (1, inputChannels), blockSize), output (juce::jmax (1, outputChannels), blockSize)
    {
        // The buffers keep at least one channel, so a zero-channel bus still has storage, while
        // the pointer vectors and bus counts use the requested number. For example, Block(0, 2,
        // 256) gives a one-channel input buffer but inputBus.numChannels 0.
        input.clear();
        output.clear();

        for (int channel = 0; channel < inputChannels; ++channel)
            inputPointers.push_back (input.getWritePointer (channel));
        for (int channel = 0; channel < outputChannels; ++channel)
            outputPointers.push_back (output.getWritePointer (channel));

        // channelBuffers32 points into the pointer vectors, which are filled above and not changed
        // afterwards.
        inputBus.numChannels = inputChannels;
        inputBus.channelBuffers32 = inputPointers.data();
        outputBus.numChannels = outputChannels;
        outputBus.channelBuffers32 = outputPointers.data();

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        // One audio bus each way, matching the single input and output arrangement the tests
        // agree.
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        // The lists are passed by address, so tests change block.events and block.changes between
        // calls and each process sees their current contents.
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
    }

    tresult Block::processWith (Vst::IAudioProcessor& processor) { return processor.process (data); }

    //==============================================================================
    PFactoryInfo factoryInfoOfBuiltModule()
    {
        PFactoryInfo info {};
        // Only the x86_64 Linux binary inside the bundle is opened.
        const auto library = juce::File (KESTROVAN_VST3_PATH).getChildFile ("Contents/x86_64-linux/Kestrovan.so");
        auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
        {
            ADD_FAILURE() << "cannot open " << library.getFullPathName() << ": " << dlerror();
            return info;
        }

        using GetFactory = IPluginFactory* (*)();
        using ModuleEntry = bool (*) (void*);
        using ModuleExit = bool (*)();
        auto entry = reinterpret_cast<ModuleEntry> (dlsym (handle, "ModuleEntry"));
        auto exit = reinterpret_cast<ModuleExit> (dlsym (handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));

        // ModuleEntry must succeed before the factory is asked, and ModuleExit follows within this
        // call. The factory is released before the module exits.
        if (entry != nullptr && exit != nullptr && getFactory != nullptr && entry (handle))
        {
            if (auto* factory = getFactory())
            {
                EXPECT_EQ (factory->getFactoryInfo (&info), kResultOk);
                factory->release();
            }
            exit();
        }
        else
        {
            ADD_FAILURE() << "the module exports no VST3 entry points";
        }

        // PFactoryInfo holds its strings in fixed arrays, so info stays readable after the library
        // is closed.
        dlclose (handle);
        return info;
    }
}
