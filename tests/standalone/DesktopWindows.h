#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** Looks at the X display as a window manager would: finds the program's
    visible top-level windows and asks one to close. */
class DesktopWindows
{
public:
    /** Connects to the display and gets it ready for the programs started after this. */
    DesktopWindows();
    ~DesktopWindows();

    bool isOpen() const { return display != nullptr; }

    /** The visible top-level windows with this title (inside their frames
        where a window manager runs); with owners given, only
        those whose process is one of them (tests running side by side share
        the display, and their windows carry the same title). */
    std::vector<unsigned long> findWindows (const juce::String& title, const std::vector<int>& owners = {}) const;
    std::optional<juce::Point<int>> getPosition (unsigned long window) const;
    std::optional<juce::Rectangle<int>> getBounds (unsigned long window) const;
    juce::Rectangle<int> getScreenBounds() const;

    /** Sends the close request that a window manager sends when the user closes the window. */
    void requestClose (unsigned long window) const;

private:
    void findWindowsBelow (unsigned long parentWindow, const juce::String& title, const std::vector<int>& owners,
                           std::vector<unsigned long>& found, int depth) const;

    struct _XDisplay* display = nullptr;
};
