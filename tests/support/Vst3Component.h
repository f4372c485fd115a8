#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>

/** The VST3 audio component behind a plug-in that JUCE's hosting loaded, or
    nullptr when it is no VST3 plug-in. */
inline Steinberg::Vst::IComponent* vst3ComponentOf (juce::AudioPluginInstance& hosted)
{
    struct Finder : public juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    Finder finder;
    hosted.getExtensions (finder);
    return finder.component;
}
