#include <gtest/gtest.h>

#include "DesktopPointer.h"
#include "EditorTestSupport.h"
#include "support/PrivateDisplay.h"
#include "PluginParameters.h"
#include "WidgetTestSupport.h"
#include "support/ScreenCapture.h"
#include "support/TemporaryHome.h"
#include "support/Vst3PluginHost.h"

// MIDI learn as a user does it in a host: a right click on a knob of the hosted
// plug-in's window, "MIDI LEARN" in its menu, then a controller from the host.
// The plug-in's window lives in the plug-in's own copy of JUCE: the test works
// it through the X server, like a mouse, and looks at the screen, on an X
// server of its own so that no other test's window, focus or pointer gets in
// the way (nor this test's in theirs).

namespace
{
    constexpr int blockSize = 256;

    /** Where the product window puts the input knob and, once it is right-clicked,
        the "MIDI LEARN" line of its menu, in window coordinates: worked out on a
        window of this test's own, from the same code at the same size. */
    struct StripKnobPlaces
    {
        StripKnobPlaces()
        {
            EditorTestSupport::EditorFixture fixture;
            auto& editor = fixture.openEditor();
            auto& strip = editor.bottomSection;
            size = editor.getLocalBounds().getBottomRight();
            knob = EditorTestSupport::boundsInEditor (editor, strip.inputKnob).getCentre().roundToInt();
            strip.inputKnob.midiCallbacks.onRightButtonUp();
            learnLine = EditorTestSupport::boundsInEditor (editor, strip.inputGainMidiMenu.learnButton).getCentre().roundToInt();
        }

        juce::Point<int> size, knob, learnLine;
    };

    /** The hosted plug-in with its window open on the display. */
    struct HostedWindow
    {
        HostedWindow()
        {
            plugin.prepareToPlay (48000.0, blockSize);
            open();
        }

        ~HostedWindow() { close(); }

        void open()
        {
            window.reset (plugin.createEditorIfNeeded());
            if (window == nullptr)
                return;
            window->setTopLeftPosition (100, 100);
            window->addToDesktop (0);
            window->setVisible (true);
            window->toFront (false);
            settle (500);
        }

        void close()
        {
            if (window == nullptr)
                return;
            plugin.editorBeingDeleted (window.get());
            window.reset();
        }

        /** Lets both copies of JUCE deliver their events, repaint and tick. */
        static void settle (int milliseconds = 300)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        }

        /** Lets both copies of JUCE run until the condition holds (at most 10 s:
            beside other tests the plug-in may take its time). */
        static bool waitUntil (std::function<bool()> condition)
        {
            for (int waited = 0; waited < 10000 && ! condition(); waited += 30)
                settle (30);
            return condition();
        }

        /** A click at a point of the plug-in's window. */
        void click (juce::Point<int> inWindow, int button)
        {
            raise();
            pointer.click (window->getScreenPosition() + inWindow, button);
            settle();
        }

        juce::Image screen()
        {
            raise();
            return captureScreen (window->getScreenBounds());
        }

        /** Tests that only show windows run alongside and may map one over the
            plug-in's: clicks and looks go to it only once it is on top again
            and has repainted what the raise uncovered. */
        void raise()
        {
            raiseAboveOtherWindows (*window);
            settle (30);
        }

        void send (const juce::MidiMessage& message)
        {
            juce::MidiBuffer events;
            events.addEvent (message, 0);
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int block = 0; block < 3; ++block)
            {
                buffer.clear();
                plugin.processBlock (buffer, events);
                events.clear();
            }
            settle();
        }

        float value (const juce::String& id) { return Vst3PluginHost::parameterValuesOf (plugin)[id]; }

        DesktopPointer pointer;
        Vst3PluginHost host;
        juce::AudioPluginInstance& plugin = host.instance();
        std::unique_ptr<juce::AudioProcessorEditor> window;
    };

    /** A point inside the learn pop-up, clear of its text and buttons. */
    juce::Point<int> insideLearnPopup (juce::Point<int> size)
    {
        const auto h = 0.28f * (float) size.y;
        return { (int) (0.5f * (float) size.x - 1.8f * h), (int) (0.5f * (float) size.y + 0.4f * h) };
    }

    /** The mean grey level of a square around a point. */
    float brightnessAround (const juce::Image& image, juce::Point<int> centre, int radius = 4)
    {
        float sum = 0.0f;
        int count = 0;
        for (int y = centre.y - radius; y <= centre.y + radius; ++y)
            for (int x = centre.x - radius; x <= centre.x + radius; ++x)
            {
                sum += image.getPixelAt (x, y).getBrightness();
                ++count;
            }
        return sum / (float) count;
    }

    bool imagesDifferAround (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    }
}

/** A MIDI map in a temporary home, the hosted plug-in's window on the display,
    and the places of the input knob and its menu's learn line in it. */
class Vst3MidiLearn : public ::testing::Test
{
protected:
    /** First: every window of this test, the plug-in's included, goes to a display of its own. */
    const bool onPrivateDisplay = PrivateDisplay::useForThisProgram();

    /** Opens the plug-in on a MIDI map with these mappings and starts learning
        the input knob through its menu, as a user does. */
    void startLearningTheInputKnob (const juce::String& mapAttributes)
    {
        ASSERT_TRUE (onPrivateDisplay);
        ASSERT_TRUE (home.writeMidiMap (mapAttributes));
        hosted = std::make_unique<HostedWindow>();
        ASSERT_TRUE (hosted->pointer.isOpen());
        ASSERT_NE (hosted->window, nullptr);
        ASSERT_EQ (hosted->window->getLocalBounds().getBottomRight(), places.size);
        ASSERT_TRUE (hosted->waitUntil ([this] { return brightnessAt (places.knob, 14) > 0.05f; })) << "the window is drawn";

        unlit = brightnessAt (popupPoint);
        const auto noMenu = brightnessAt (places.learnLine);

        hosted->click (places.knob, 3);
        ASSERT_TRUE (hosted->waitUntil ([&] { return brightnessAt (places.learnLine) > noMenu + 0.05f; }))
            << "the right click opens the knob's MIDI menu";
        hosted->click (places.learnLine, 1);
        ASSERT_TRUE (hosted->waitUntil ([this] { return popupShows(); })) << "MIDI LEARN opens the learn pop-up";
    }

    float brightnessAt (juce::Point<int> point, int radius = 4) { return brightnessAround (hosted->screen(), point, radius); }
    /** The pop-up's body is one flat dark grey, unlike anything the window shows there. */
    bool popupShows()
    {
        const auto image = hosted->screen();
        for (int y = popupPoint.y - 4; y <= popupPoint.y + 4; ++y)
            for (int x = popupPoint.x - 4; x <= popupPoint.x + 4; ++x)
                if (! WidgetTestSupport::near (image.getPixelAt (x, y), juce::Colour (17, 17, 17)))
                    return false;
        return true;
    }
    bool popupGone() { return std::abs (brightnessAt (popupPoint) - unlit) < 0.01f; }

    TemporaryHome home;
    const StripKnobPlaces places;
    const juce::Point<int> popupPoint = insideLearnPopup (places.size);
    std::unique_ptr<HostedWindow> hosted;
    float unlit = 0.0f; // the window's brightness where the pop-up shows, before it does
};

TEST_F (Vst3MidiLearn, ARightClickLearnsTheNextControllerTheKnobFollowsAndThePopupGoes)
{
    startLearningTheInputKnob ("cab-on=\"P3\"");
    ASSERT_FALSE (HasFatalFailure());

    // The learn pop-up shows: a lit panel over a veiled window.
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (hosted->screen(), "vst3-midi-learn-popup.png"));

    hosted->send (juce::MidiMessage::controllerEvent (1, 7, 64));
    EXPECT_TRUE (hosted->waitUntil ([this] { return home.midiMapKey (ParameterIds::inputGain).has_value(); }));
    EXPECT_EQ (home.midiMapKey (ParameterIds::inputGain).value_or ("none"), "C7");
    EXPECT_EQ (home.midiMapKey ("cab-on").value_or ("none"), "P3") << "the other mappings stay";
    EXPECT_EQ (hosted->value (ParameterIds::inputGain), 0.0f) << "the learned message itself changes nothing";
    EXPECT_TRUE (hosted->waitUntil ([this] { return popupGone(); })) << "the pop-up and the veil are gone";

    // The controller now turns the input knob, on screen too.
    const auto knobArea = juce::Rectangle<int> (40, 40).withCentre (places.knob);
    const auto learned = hosted->screen();
    hosted->send (juce::MidiMessage::controllerEvent (1, 7, 127));
    EXPECT_EQ (hosted->value (ParameterIds::inputGain), 12.0f);
    EXPECT_TRUE (hosted->waitUntil ([&] { return imagesDifferAround (learned, hosted->screen(), knobArea); }))
        << "the knob follows the controller";
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (hosted->screen(), "vst3-midi-learn-knob-turned.png"));
}

TEST_F (Vst3MidiLearn, ClosingTheWindowWhileLearningLeavesTheNextControllerItsAction)
{
    startLearningTheInputKnob ("output-gain=\"C7\"");
    ASSERT_FALSE (HasFatalFailure());

    // The host closes the plug-in's window with the learn pop-up still up.
    hosted->close();
    hosted->settle();

    hosted->send (juce::MidiMessage::controllerEvent (1, 7, 127));
    EXPECT_EQ (hosted->value (ParameterIds::outputGain), 12.0f) << "the controller keeps doing its job";
    EXPECT_FALSE (home.midiMapKey (ParameterIds::inputGain).has_value()) << "and is not learned";

    // A new window opens without a pop-up left over.
    hosted->open();
    ASSERT_NE (hosted->window, nullptr);
    EXPECT_FALSE (popupShows());
    EXPECT_TRUE (hosted->waitUntil ([this] { return popupGone(); })) << "the window looks as before the learn";
}
