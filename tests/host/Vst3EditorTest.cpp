#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/TolerateXErrors.h"
#include "support/Vst3PluginHost.h"

namespace
{
    int storedWidth (juce::AudioPluginInstance& plugin)
    {
        const auto component = Vst3PluginHost::componentStateOf (plugin);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
        return xml != nullptr ? xml->getIntAttribute ("lastUIWidth", -1) : -1;
    }
}

// The host opens the plug-in's window as a user does, on a display, and
// closes and reopens it: the product window comes up each time at its size.
TEST (Vst3Editor, HostOpensTheProductWindowAgainAndAgain)
{
    tolerateXErrors();
    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();
    plugin.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (plugin.hasEditor());

    for (int opening = 0; opening < 10; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // As a host shows it: inside a window of its own.
        auto window = std::make_unique<juce::DocumentWindow> ("Kestrovan", juce::Colours::black, 0);
        window->setContentNonOwned (editor.get(), true);
        window->setVisible (true);

        // The first tick of the plug-in's editor nudges its size and returns to it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (opening == 0 ? 400 : 60);
        EXPECT_EQ (editor->getWidth(), 1250) << "opening " << opening;
        EXPECT_EQ (editor->getHeight(), 706) << "opening " << opening;

        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);

        window->clearContentComponent();
        window.reset();
        plugin.editorBeingDeleted (editor.get());
        editor.reset();
    }

    EXPECT_EQ (storedWidth (plugin), 1250);
    plugin.releaseResources();
}
