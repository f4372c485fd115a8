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

    /** The size the plug-in's own editor has taken (it stores it in its state after each layout). */
    juce::Point<int> storedSize (juce::AudioPluginInstance& plugin)
    {
        const auto component = Vst3PluginHost::componentStateOf (plugin);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
        if (xml == nullptr)
            return { -1, -1 };
        return { xml->getIntAttribute ("lastUIWidth", -1), xml->getIntAttribute ("lastUIHeight", -1) };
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

// A host makes its window large: it asks the view which size it may take, takes
// that size, and the editor must fill exactly that, on a screen smaller than
// the host asked for (the editor keeps itself within 95 % of the screen's width).
TEST (Vst3Editor, TheSizeTheHostIsAllowedIsTheSizeTheEditorTakes)
{
    tolerateXErrors();
    // Its window comes up over other tests' windows: it takes its turn on the display.
    WidgetTestSupport::PointerLock displayLock;
    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();
    plugin.prepareToPlay (48000.0, 256);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto window = std::make_unique<juce::DocumentWindow> ("Kestrovan in a test host", juce::Colours::black, 0);
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (0, 0);
    window->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    if (screen.getWidth() >= 2655)
        GTEST_SKIP() << "the screen must be smaller than the requests (the tests run on 1920 x 1080)";

    struct Request { int width, height; };
    for (const auto request : { Request { 2655, 1500 }, Request { 4000, 2260 }, Request { 1900, 1073 },
                                Request { 1500, 848 }, Request { 1000, 565 }, Request { 3000, 1000 } })
    {
        SCOPED_TRACE (juce::String (request.width) + " x " + juce::String (request.height));
        // The host's view takes the size the plug-in's size check allows.
        editor->setSize (request.width, request.height);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

        const auto taken = storedSize (plugin);
        EXPECT_EQ (editor->getWidth(), taken.x) << "the host's window and the editor agree";
        EXPECT_EQ (editor->getHeight(), taken.y) << "the host's window and the editor agree";
        EXPECT_LE (taken.x, (int) (0.95f * (float) screen.getWidth()));
        EXPECT_GE (taken.x, 1000);
        EXPECT_NEAR ((double) taken.y / (double) taken.x, 0.565, 0.002);
    }

    window->clearContentComponent();
    plugin.editorBeingDeleted (editor.get());
    editor.reset();
    window.reset();
    plugin.releaseResources();
}
