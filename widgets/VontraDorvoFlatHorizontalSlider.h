#pragma once

#include <memory>
#include "FloatPrecisionHorizontalSlider.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** A vector-drawn horizontal slider: a line track with a hexagonal thumb. */
class VontraDorvoFlatHorizontalSlider : public FloatPrecisionHorizontalSlider
{
public:
    explicit VontraDorvoFlatHorizontalSlider (const juce::String& name);

    void resized() override;
    void valueChanged() override;
    void paint (juce::Graphics&) override;

    const juce::Path& getTrackPath() const noexcept { return trackPath; }
    /** Centre of the thumb along x, in the slider's coordinates. */
    double getThumbCentreX();
    juce::Colour getTrackColour() const;

protected:
    void rebuildTrackPath();

    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    juce::Path trackPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoFlatHorizontalSlider)
};
