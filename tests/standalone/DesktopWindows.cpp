#include "DesktopWindows.h"

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/TolerateXErrors.h"

DesktopWindows::DesktopWindows() : display (XOpenDisplay (nullptr))
{
    // A bare X server has never heard of the window-manager protocols, and a
    // program only takes part in them when they exist at its start.
    // Windows come and go while the test looks at them: a query about one that
    // has just gone is not an error worth ending the test for.
    tolerateXErrors();

    if (display != nullptr)
        for (const auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS" })
            XInternAtom (display, name, False);
}

DesktopWindows::~DesktopWindows()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

namespace
{
    /** The window's title as window managers read it: _NET_WM_NAME in UTF-8, else WM_NAME. */
    juce::String getTitle (Display* display, Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long numItems = 0, bytesLeft = 0;
        unsigned char* data = nullptr;
        juce::String title;

        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_NAME", False), 0, 1024, False,
                                XInternAtom (display, "UTF8_STRING", False), &type, &format, &numItems,
                                &bytesLeft, &data) == Success && data != nullptr)
        {
            title = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) numItems);
            XFree (data);
        }

        if (title.isEmpty())
        {
            XTextProperty text {};
            if (XGetWMName (display, window, &text) != 0 && text.value != nullptr)
            {
                title = juce::String::fromUTF8 (reinterpret_cast<const char*> (text.value), (int) text.nitems);
                XFree (text.value);
            }
        }

        return title;
    }
}

namespace
{
    /** The process that made the window, as its _NET_WM_PID property says (-1: not said). */
    int getOwner (Display* display, Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long numItems = 0, bytesLeft = 0;
        unsigned char* data = nullptr;
        int owner = -1;

        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                                &type, &format, &numItems, &bytesLeft, &data) == Success && data != nullptr)
        {
            if (format == 32 && numItems == 1)
                owner = (int) *reinterpret_cast<const long*> (data);
            XFree (data);
        }
        return owner;
    }
}

std::vector<unsigned long> DesktopWindows::findWindows (const juce::String& title, const std::vector<int>& owners) const
{
    std::vector<unsigned long> found;

    if (display != nullptr)
        findWindowsBelow (DefaultRootWindow (display), title, owners, found, 0);

    return found;
}

void DesktopWindows::findWindowsBelow (unsigned long parentWindow, const juce::String& title, const std::vector<int>& owners,
                                       std::vector<unsigned long>& found, int depth) const
{
    // A window manager puts each program's window into a frame of its own:
    // the program's window is then a child of a child of the root.
    constexpr int framesDeep = 2;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;

    if (XQueryTree (display, (Window) parentWindow, &root, &parent, &children, &numChildren) == 0)
        return;

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        if (getTitle (display, children[i]) == title)
        {
            if (owners.empty() || std::find (owners.begin(), owners.end(), getOwner (display, children[i])) != owners.end())
                found.push_back (children[i]);
        }
        else if (depth + 1 < framesDeep)
        {
            findWindowsBelow (children[i], title, owners, found, depth + 1);
        }
    }

    if (children != nullptr)
        XFree (children);
}

std::optional<juce::Point<int>> DesktopWindows::getPosition (unsigned long window) const
{
    int x = 0, y = 0;
    Window child = 0;

    if (display == nullptr || XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
        return std::nullopt;

    return juce::Point<int> (x, y);
}

void DesktopWindows::requestClose (unsigned long window) const
{
    if (display == nullptr)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}

std::optional<juce::Rectangle<int>> DesktopWindows::getBounds (unsigned long window) const
{
    XWindowAttributes attributes {};
    const auto position = getPosition (window);

    if (! position.has_value() || XGetWindowAttributes (display, window, &attributes) == 0)
        return std::nullopt;

    return juce::Rectangle<int> (position->x, position->y, attributes.width, attributes.height);
}

juce::Rectangle<int> DesktopWindows::getScreenBounds() const
{
    if (display == nullptr)
        return {};

    return { DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)) };
}
