#pragma once

#include <functional>
#include "FloatPrecisionComponent.h"

/** The translucent black layer behind open pop-ups. A press anywhere on it
    runs onClick, which the editor uses to close every pop-up. */
class VontraBackgroundVeil : public FloatPrecisionComponent
{
public:
    /** Square corners, opacity 0.7. */
    VontraBackgroundVeil();

    /** Rounded corners: cornerFactor is the corner size as a fraction of the smaller side. */
    explicit VontraBackgroundVeil (float cornerFactor);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick = [] {};

    bool isRounded() const noexcept { return rounded; }
    float getCornerFactor() const noexcept { return cornerFactor; }
    float getOpacity() const noexcept { return opacity; }

private:
    bool rounded = false;
    float cornerFactor = 0.0f;
    float opacity = 0.7f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraBackgroundVeil)
};
