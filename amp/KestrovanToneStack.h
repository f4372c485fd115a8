#pragma once

#include "ToneStack.h"

/** The amplifier's tone controls. Each knob moves its filter's gain and corner
    (and the treble's Q); the cut side is steeper than the boost side. */
class KestrovanToneStack : public ToneStack
{
public:
    struct Band
    {
        float gainDb;
        float cornerHz;
        float q;
    };

    void setLow (float knobValue) override;
    void setMid (float knobValue) override;
    void setHigh (float knobValue) override;

    /** The band each knob position asks for, before the corner limit. */
    static Band lowBand (float position) noexcept;
    static Band midBand (float position) noexcept;
    static Band highBand (float position) noexcept;
};
