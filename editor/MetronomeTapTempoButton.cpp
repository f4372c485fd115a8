#include "MetronomeTapTempoButton.h"

void MetronomeTapTempoButton::drawButtonText (juce::Graphics& g)
{
    const auto h = getFloatHeight();
    g.fillRoundedRectangle (getLocalFloatBounds().reduced (0.28f * h), 0.075f * h);
}
