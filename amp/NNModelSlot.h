#pragma once

#include "PreampNetwork.h"

/** One channel's preamp network in a model bank. */
struct NNModelSlot
{
    PreampNetwork network;

    /** The rate the slot's network was trained at (kept for the record; the
        bank's model sample rate is the one that counts). */
    double sampleRate = 44100.0;
};
