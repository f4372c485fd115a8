/*
 * Declares the palette as a fixed array of colours read by entry number through operator[] or get;
 * one shared instance is obtained from getSharedInstance.
 */
#pragma once

#include <array>
#include <memory>
#include <juce_graphics/juce_graphics.h>

/** The editor's palette: 183 opaque colours, addressed by entry number. */
class VontraColors
{
public:
    static constexpr int numColours = 183;

    VontraColors();

    static std::shared_ptr<VontraColors> getSharedInstance();

    /* entry must lie in 0..numColours-1, because std::array's operator[] does not check bounds. */
    juce::Colour operator[] (int entry) const { return colours[(size_t) entry]; }
    juce::Colour get (int entry) const { return colours[(size_t) entry]; }

private:
    std::array<juce::Colour, numColours> colours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraColors)
};
