#include "DesktopPointer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "support/TolerateXErrors.h"

DesktopPointer::DesktopPointer() : display (XOpenDisplay (nullptr))
{
    tolerateXErrors();

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display != nullptr && ! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (display);
        display = nullptr;
    }
}

DesktopPointer::~DesktopPointer()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

void DesktopPointer::moveTo (juce::Point<int> position)
{
    if (display == nullptr)
        return;

    XTestFakeMotionEvent (display, -1, position.x, position.y, CurrentTime);
    XSync (display, False);
}

void DesktopPointer::click (juce::Point<int> position, int button)
{
    if (display == nullptr)
        return;

    moveTo (position);
    XTestFakeButtonEvent (display, (unsigned int) button, True, CurrentTime);
    XSync (display, False);
    XTestFakeButtonEvent (display, (unsigned int) button, False, CurrentTime);
    XSync (display, False);
}

unsigned long DesktopPointer::windowAt (juce::Point<int> position) const
{
    if (display == nullptr)
        return 0;

    const auto root = DefaultRootWindow (display);
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates (display, root, root, position.x, position.y, &x, &y, &child);
    return child;
}

juce::Image DesktopPointer::grab (juce::Rectangle<int> area) const
{
    if (display == nullptr || area.isEmpty())
        return {};

    auto* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                            (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (shot, x, y);
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel & shot->red_mask) >> 16),
                                                  (juce::uint8) ((pixel & shot->green_mask) >> 8),
                                                  (juce::uint8) (pixel & shot->blue_mask)));
        }
    XDestroyImage (shot);
    return image;
}
