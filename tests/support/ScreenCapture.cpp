#include "ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

juce::Image captureScreen (juce::Rectangle<int> screenArea)
{
    if (screenArea.isEmpty())
        return {};

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    // The root window holds what every mapped window shows (there is no compositor under Xvfb).
    auto* grabbed = XGetImage (display, DefaultRootWindow (display), screenArea.getX(), screenArea.getY(),
                               (unsigned int) screenArea.getWidth(), (unsigned int) screenArea.getHeight(),
                               AllPlanes, ZPixmap);
    juce::Image image;
    if (grabbed != nullptr)
    {
        image = juce::Image (juce::Image::RGB, screenArea.getWidth(), screenArea.getHeight(), false);
        for (int y = 0; y < screenArea.getHeight(); ++y)
            for (int x = 0; x < screenArea.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (grabbed, x, y);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & grabbed->red_mask) >> 16),
                                                      (juce::uint8) ((pixel & grabbed->green_mask) >> 8),
                                                      (juce::uint8) (pixel & grabbed->blue_mask)));
            }
        XDestroyImage (grabbed);
    }
    XCloseDisplay (display);
    return image;
}

void raiseAboveOtherWindows (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* display = peer != nullptr ? XOpenDisplay (nullptr) : nullptr;
    if (display == nullptr)
        return;

    XRaiseWindow (display, (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    XSync (display, False);
    XCloseDisplay (display);
}
