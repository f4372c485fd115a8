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

juce::String DesktopPointer::windowName (unsigned long window) const
{
    char* name = nullptr;
    if (display == nullptr || window == 0 || XFetchName (display, window, &name) == 0 || name == nullptr)
        return {};

    const juce::String result (name);
    XFree (name);
    return result;
}
