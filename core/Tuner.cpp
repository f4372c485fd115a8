#include "Tuner.h"

void Tuner::pushBuffer (juce::AudioBuffer<float>&)
{
}
