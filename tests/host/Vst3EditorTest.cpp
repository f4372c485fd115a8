#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "WidgetTestSupport.h"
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
    // Its windows come up over other tests' windows: it takes its turn on the display.
    WidgetTestSupport::PointerLock displayLock;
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
        // Titled apart from the standalone program's window, which its tests find by title.
        auto window = std::make_unique<juce::DocumentWindow> ("Kestrovan in a test host", juce::Colours::black, 0);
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

        // As a host closes it: the plug-in's view goes before the window that
        // holds it (the hosting side's embedding keeps ties to that window).
        window->clearContentComponent();
        plugin.editorBeingDeleted (editor.get());
        editor.reset();
        window.reset();
    }

    EXPECT_EQ (storedWidth (plugin), 1250);
    plugin.releaseResources();
}
