#include "DesktopPointer.h"

#include <X11/Xlib.h>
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
