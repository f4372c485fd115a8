#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "WidgetTestSupport.h"
#include "support/ScreenCapture.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/Vst3PluginHost.h"

using namespace WidgetTestSupport;

namespace
{
    // Where a 1250 x 706 window shows its indicators and switches (see the
    // amp-panel geometry test for how they follow from the artwork).
    const juce::Rectangle<int> stompLed { 238, 173, 25, 25 };
    const juce::Rectangle<int> boostLed { 321, 529, 25, 25 };
    const juce::Rectangle<int> powerAmpLed { 925, 269, 15, 15 };
    const juce::Rectangle<int> powerAmpSwitch { 690, 246, 37, 37 };
    const juce::Rectangle<int> ampSectionButton { 603, 645, 44, 44 };

    /** The hosted editor in a window of the host, as a host shows it. */
    struct HostWindow : juce::Component
    {
        explicit HostWindow (std::unique_ptr<juce::AudioProcessorEditor> pluginEditor) : editor (std::move (pluginEditor))
        {
            tolerateXErrors();
            addAndMakeVisible (*editor);
            setBounds (editor->getLocalBounds().withPosition (20, 20));
            addToDesktop (0);
            setVisible (true);
        }

        // As a host closes it: the plug-in's view goes before the window that
        // holds it (the hosting side's embedding keeps ties to that window).
        ~HostWindow() override
        {
            removeChildComponent (editor.get());
            editor.reset();
            removeFromDesktop();
        }

        void childBoundsChanged (juce::Component*) override { setSize (editor->getWidth(), editor->getHeight()); }

        /** What the display shows of an area of the hosted window. Tests that
            only show windows run alongside and may map one over this window:
            it is raised first, and what the raise uncovered repainted. */
        juce::Image look (juce::Rectangle<int> area)
        {
            raiseAboveOtherWindows (*this);
            runMessages (20);
            return captureScreen (area + editor->getScreenPosition());
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    int glowingRedPixels (const juce::Image& image)
    {
        return countPixels (image, isLitRed);
    }

    double meanDifference (const juce::Image& a, const juce::Image& b)
    {
        double sum = 0.0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                sum += std::abs (a.getPixelAt (x, y).getBrightness() - b.getPixelAt (x, y).getBrightness());
        return sum / (a.getWidth() * a.getHeight());
    }
}

TEST (Vst3AmpPanels, LedsAndSwitchesFollowTheHostAndMidi)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";
    // It reads the screen: no other test may move the pointer or raise a window meanwhile.
    PointerLock displayLock;

    TemporaryHome home;
    ASSERT_TRUE (home.writeMidiMap ("kestrovan-boost=\"C65_127\""));

    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();
    plugin.prepareToPlay (48000.0, 256);

    auto play = [&] (juce::MidiBuffer events)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            plugin.processBlock (buffer, events);
            events.clear();
        }
    };

    std::unique_ptr<juce::AudioProcessorEditor> created (plugin.createEditorIfNeeded());
    ASSERT_NE (created, nullptr);
    HostWindow window (std::move (created));
    auto& editor = window.editor;
    // The answer that ends the wait counts: a condition such as "the window
    // holds still" asked once more could answer otherwise.
    auto waitFor = [&] (std::function<bool()> condition)
    {
        for (int waited = 0; waited < 3000; waited += 20)
        {
            if (condition())
                return true;
            play ({});
            runMessages (20);
        }
        return condition();
    };
    ASSERT_TRUE (waitFor ([&] { return editor->getWidth() == 1250 && editor->getHeight() == 706; }))
        << editor->getWidth() << " x " << editor->getHeight();

    // Defaults: preamp and power amp on, boost off.
    ASSERT_TRUE (waitFor ([&] { return glowingRedPixels (window.look (stompLed)) > 20; }));
    EXPECT_TRUE (glowingRedPixels (window.look (powerAmpLed)) > 20);
    EXPECT_TRUE (glowingRedPixels (window.look (boostLed)) < 5);
    // The panels' artwork and the switches' frames are decoded on worker
    // threads once the window shows (on a busy machine after the LEDs are
    // lit): the looks to compare with are taken once the window holds still.
    auto holdsStill = [&]
    {
        const auto before = window.look (editor->getLocalBounds());
        play ({});
        runMessages (100);
        return meanDifference (window.look (editor->getLocalBounds()), before) < 0.0005;
    };
    ASSERT_TRUE (waitFor (holdsStill));
    // The whole hosted window, for a person to look at.
    EXPECT_TRUE (saveScreenshot (window.look (editor->getLocalBounds()), "vst3-hosted-editor.png"));
    const auto switchOn = window.look (powerAmpSwitch);
    const auto buttonOn = window.look (ampSectionButton);

    // The host switches the power amp off: its LED goes dark, its switch
    // flips and its section button dims.
    host.parameter ("Power Amp: On")->setValueNotifyingHost (0.0f);
    // The LED, the switch and the button each repaint when their own update
    // reaches them: on a loaded machine not in the same pass.
    EXPECT_TRUE (waitFor ([&] { return glowingRedPixels (window.look (powerAmpLed)) < 5; }));
    EXPECT_TRUE (waitFor ([&] { return meanDifference (window.look (powerAmpSwitch), switchOn) > 0.015; }));
    EXPECT_TRUE (waitFor ([&] { return meanBrightness (window.look (ampSectionButton)) < 0.6f * meanBrightness (buttonOn); }));
    EXPECT_TRUE (glowingRedPixels (window.look (stompLed)) > 20);

    // A mapped controller switches the boost on: its LED lights.
    juce::MidiBuffer boost;
    boost.addEvent (juce::MidiMessage::controllerEvent (1, 65, 127), 0);
    play (boost);
    EXPECT_TRUE (waitFor ([&] { return glowingRedPixels (window.look (boostLed)) > 20; }));

    // With the preamp off both of its LEDs are dark.
    host.parameter ("Stomp: On")->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (waitFor ([&] { return glowingRedPixels (window.look (stompLed)) < 5
                                       && glowingRedPixels (window.look (boostLed)) < 5; }));

    // And back: the power-amp switch shows its "on" half again.
    host.parameter ("Power Amp: On")->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (waitFor ([&] { return glowingRedPixels (window.look (powerAmpLed)) > 20; }));
    EXPECT_TRUE (waitFor ([&] { return meanDifference (window.look (powerAmpSwitch), switchOn) < 0.003; }))
        << meanDifference (window.look (powerAmpSwitch), switchOn);

    plugin.releaseResources();
}
