#pragma once

#include <memory>
#include "FloatPrecisionComponent.h"
#include "VontraColors.h"

/** A slanted bar meter on a 60 dB scale: rises at once, falls by 5 % per
    update, fades in near silence and holds red after full scale. Fed about 30
    times a second with a linear peak level. */
class VontraDorvoLevelMeter : public FloatPrecisionComponent
{
public:
    static constexpr int clipHoldUpdates = 20;

    explicit VontraDorvoLevelMeter (bool growsFromTheLeft);

    void setLevel (float level);

    void resized() override;
    void paint (juce::Graphics&) override;

    float getShownLevel() const noexcept { return shownLevel; }
    float getPosition() const noexcept { return position; }
    int getClipHold() const noexcept { return clipHold; }
    const juce::Path& getTrackPath() const noexcept { return trackPath; }
    const juce::Path& getMarkerPath() const noexcept { return markerPath; }
    /** The colour the marker is filled with now. */
    juce::Colour getMarkerFill() const;

private:
    void rebuildTrackPath();
    void rebuildMarkerPath();

    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    juce::Path trackPath, markerPath;
    juce::Colour trackColour { juce::Colour::greyLevel (32.0f / 255.0f) };
    juce::Colour markerColour { juce::Colour::greyLevel (220.0f / 255.0f) };
    float shownLevel = 0.0f;
    float position = 0.0f;
    float slant = 0.0f, centreLine = 0.0f;
    const bool growsFromLeft;
    int clipHold = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoLevelMeter)
};
