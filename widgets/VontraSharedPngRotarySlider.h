#pragma once

#include <memory>

#include "FilmstripFrames.h"
#include "FloatPrecisionRotarySlider.h"
#include "SharedImageAsset.h"

/** A knob drawn from a vertical filmstrip: one frame per value step. The frame
    size (ImageAsset width and height) is set by the owner. */
class VontraSharedPngRotarySlider : public FloatPrecisionRotarySlider,
                                    public SharedImageAsset
{
public:
    explicit VontraSharedPngRotarySlider (const juce::String& name, int numberOfFrames = 1)
        : FloatPrecisionRotarySlider (name), numFrames (numberOfFrames)
    {
        // Resampling the artwork costs far more than a copy: the knob keeps its
        // pixels and paints afresh only when it repaints itself (new value, size, state).
        setBufferedToImage (true);
    }

    void setSharedImage (juce::Image* filmstrip) override;
    /** Frames decoded one by one at the size the knob shows them, in place of a
        filmstrip image; the current frame is taken from them at once. */
    void setFrames (std::shared_ptr<FilmstripFrames> frames);
    const std::shared_ptr<FilmstripFrames>& getFrames() const noexcept { return shownFrames; }
    void valueChanged() override;
    void paint (juce::Graphics&) override;
    virtual void paintDisabled (juce::Graphics&) {}

    void setNumberOfFrames (int frames) { numFrames = juce::jmax (1, frames); valueChanged(); }
    int getNumberOfFrames() const noexcept { return numFrames; }

    /** The frame index the current value selects. */
    int getFrameIndex() const;
    const juce::Image& getCurrentFrame() const noexcept { return currentFrame; }

protected:
    int numFrames = 1;
    juce::Image* filmstrip = nullptr;
    std::shared_ptr<FilmstripFrames> shownFrames;
    juce::Image currentFrame;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraSharedPngRotarySlider)
};
