#include "MetronomeEngine.h"

void MetronomeEngine::process (juce::AudioBuffer<float>&)
{
}
