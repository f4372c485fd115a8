// Paints the product window a given number of times, for instruction counts
// that a busy machine cannot blur:
//   valgrind --tool=callgrind --toggle-collect='*paintFrames*' kestrovan_paint_driver <full|tick|knob|resize> <width> <height> <frames>
// full paints the whole window; tick runs a 30 Hz tick with moving meters and
// paints what it asked to repaint; knob turns a panel knob one step and paints
// what that asked to repaint; resize makes the window a few pixels larger or
// back, as a drag on its corner does, and paints it whole. Divide the
// collected instructions by the frames.

#include "../EditorPaintRig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    /** Kept out of line so that callgrind can count it alone. */
    __attribute__ ((noinline)) long paintFrames (EditorPaintRig& rig, const char* mode, int frames)
    {
        long pixels = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            if (std::strcmp (mode, "full") == 0)
            {
                rig.paintWholeWindow();
                pixels += rig.image.getWidth() * rig.image.getHeight();
                continue;
            }

            if (std::strcmp (mode, "resize") == 0)
            {
                rig.resizeAndPaint();
                pixels += rig.image.getWidth() * rig.image.getHeight();
                continue;
            }

            if (std::strcmp (mode, "tick") == 0)
                rig.tick();
            else
                rig.turnKnob();
            pixels += rig.paintAskedAreas();
        }
        return pixels;
    }
}

int main (int argc, char** argv)
{
    const auto knownMode = argc == 5 && juce::StringArray { "full", "tick", "knob", "resize" }.contains (argv[1]);
    if (! knownMode)
    {
        std::fprintf (stderr, "usage: %s <full|tick|knob|resize> <width> <height> <frames>\n", argv[0]);
        return 2;
    }

    EditorPaintRig rig (std::atoi (argv[2]), std::atoi (argv[3]));
    const auto frames = juce::jmax (1, std::atoi (argv[4]));
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto pixels = paintFrames (rig, argv[1], frames);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    std::printf ("%s %dx%d: %.3f ms per frame, %ld pixels painted per frame\n", argv[1], rig.editor->getWidth(),
                 rig.editor->getHeight(), elapsed / frames, pixels / frames);
    return 0;
}
