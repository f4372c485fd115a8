#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "PngRowReader.h"

/** The frames of an embedded filmstrip (frames of equal height stacked
    vertically), each decoded at the size a knob shows it, and only when it is
    first asked for: the whole filmstrip is never decoded, nor held at its
    stored size. With the artwork's segment index one frame is read on its own;
    without it, frames are read in order from the top and every frame passed on
    the way is kept.

    Knobs of the same size share one set of frames, kept, like the image cache's
    images, for a window that is opened again until releaseUnused. Safe to use
    from any thread. */
class FilmstripFrames
{
public:
    /** The frames of the named filmstrip (its file name without extension) at
        frameSize; the same object until it is released. Null when there is no
        such image. */
    static std::shared_ptr<FilmstripFrames> get (const std::string& imageName, int frameCount, juce::Point<int> frameSize);

    /** Lets go of every set of frames that no knob holds. */
    static void releaseUnused();

    FilmstripFrames (const char* data, size_t size, int frameCount, juce::Point<int> frameSize);

    /** The frame, decoded now if it is the first time; invalid for an index out of range or damaged data. */
    juce::Image getFrame (int index);

    int getFrameCount() const noexcept { return frameCount; }
    juce::Point<int> getFrameSize() const noexcept { return frameSize; }
    /** The stored size of one frame. */
    juce::Point<int> getStoredFrameSize() const noexcept { return storedFrameSize; }
    /** How many frames have been decoded so far. */
    int countDecodedFrames() const;

private:
    bool decodeInOrderUpTo (int index);
    juce::Image decodeFromWholeImage (int index);

    const char* data;
    size_t size;
    int frameCount;
    juce::Point<int> frameSize, storedFrameSize;
    PngRowReader reader;

    mutable std::mutex lock;
    std::vector<juce::Image> frames;
    juce::Image wholeImage; // only for data the row reader cannot read

    JUCE_DECLARE_NON_COPYABLE (FilmstripFrames)
};
