#pragma once

#include <fcntl.h>
#include <algorithm>
#include <cmath>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/InertProcessor.h"
#include "support/TolerateXErrors.h"

/** Helpers for driving the widget toolkit without a user: synthetic mouse
    events, rendering, and a small parameter tree to bind controls to. */
namespace WidgetTestSupport
{
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, int clicks = 1)
    {
        const auto position = component.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, clicks, false };
    }

    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

    /** Renders a component as it paints itself (no children of other windows). */
    inline juce::Image render (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    inline int countPixels (const juce::Image& image, std::function<bool (juce::Colour)> matches)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (matches (image.getPixelAt (x, y)))
                    ++count;
        return count;
    }

    inline float meanBrightness (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return (float) (sum / juce::jmax (1, image.getWidth() * image.getHeight()));
    }

    /** The glowing red of a lit LED; a dark lens or red paint stays below it. */
    inline bool isLitRed (juce::Colour c)
    {
        return c.getRed() > 200 && c.getGreen() < 150 && c.getBlue() < 150;
    }

    inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    /** A processor with a few parameters for binding tests. */
    struct TreeProcessor : InertProcessor
    {
        TreeProcessor()
            : InertProcessor ("tree"),
              tree (*this, nullptr, "state",
                    { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", -12.0f, 12.0f, 0.0f),
                      std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix", 0.0f, 1.0f, 0.5f),
                      std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "on", 1 }, "On", false),
                      std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "boost", 1 }, "Boost", true) })
        {
        }

        float value (const juce::String& id) { return tree.getParameter (id)->convertFrom0to1 (tree.getParameter (id)->getValue()); }
        void set (const juce::String& id, float v) { auto* p = tree.getParameter (id); p->setValueNotifyingHost (p->convertTo0to1 (v)); }

        juce::AudioProcessorValueTreeState tree;
    };

    /** Tests run in parallel on one virtual display and share its pointer and
        its stacking of windows: tests that move the pointer, raise their windows
        over others or read the screen take turns through a lock file per display. */
    struct PointerLock
    {
        PointerLock()
        {
            const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", "none").retainCharacters ("0123456789");
            const auto path = "/tmp/kestrovan-pointer-" + display + ".lock";
            descriptor = ::open (path.toRawUTF8(), O_CREAT | O_RDWR, 0666);
            if (descriptor >= 0)
                ::flock (descriptor, LOCK_EX);
        }

        ~PointerLock()
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        int descriptor = -1;
    };

    /** Puts a component on a desktop window (needs a display: the suite runs
        under Xvfb) and moves a real mouse over it through its window peer. */
    struct DesktopMouse
    {
        explicit DesktopMouse (juce::Component& c) : component (c)
        {
            tolerateXErrors();
            component.addToDesktop (0);
            component.setVisible (true);
        }

        ~DesktopMouse()
        {
            if (auto* peer = component.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { -50.0f, -50.0f }, {}, 0.0f, 0.0f, now());
            component.removeFromDesktop();
        }

        bool available() const { return component.getPeer() != nullptr; }

        void moveTo (juce::Point<float> local, juce::ModifierKeys mods = {})
        {
            // JUCE reads the live pointer position for hover checks: move the real pointer too.
            juce::Desktop::setMousePosition (component.localPointToGlobal (local).roundToInt());
            if (auto* peer = component.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, mods, juce::MouseInputSource::defaultPressure, 0.0f, now());
        }

        void moveOver() { moveTo (component.getLocalBounds().getCentre().toFloat()); }
        void moveAway() { moveTo ({ -50.0f, -50.0f }); }
        void press() { moveTo (component.getLocalBounds().getCentre().toFloat(), juce::ModifierKeys::leftButtonModifier); }
        void release() { moveTo (component.getLocalBounds().getCentre().toFloat(), {}); }

        static juce::int64 now() { return juce::Time::currentTimeMillis(); }

        PointerLock pointerLock;
        juce::Component& component;
    };

    /** Writes a picture into build/screenshots/ for a person to look at. */
    inline ::testing::AssertionResult saveScreenshot (const juce::Image& image, const juce::String& fileName)
    {
        const auto folder = juce::File (KESTROVAN_BINARY_DIR).getChildFile ("screenshots");
        folder.createDirectory();
        const auto file = folder.getChildFile (fileName);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        if (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "could not write " << file.getFullPathName();
    }

    /** The component as it draws itself, into build/screenshots/. */
    inline ::testing::AssertionResult saveScreenshot (juce::Component& component, const juce::String& fileName)
    {
        return saveScreenshot (component.createComponentSnapshot (component.getLocalBounds()), fileName);
    }

    inline void runMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** The largest difference of any stored (premultiplied) level between two ARGB images of one size. */
    inline int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return 256;
        const juce::Image::BitmapData p (a, juce::Image::BitmapData::readOnly), q (b, juce::Image::BitmapData::readOnly);
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                for (int channel = 0; channel < 4; ++channel)
                    largest = std::max (largest, std::abs ((int) p.getPixelPointer (x, y)[channel] - (int) q.getPixelPointer (x, y)[channel]));
        return largest;
    }
}
