#include "AudioRecorder.h"

AudioRecorder::AudioRecorder()
{
    thread.startThread();
}

AudioRecorder::~AudioRecorder()
{
    thread.stopThread (2000);
}

void AudioRecorder::write (const float* const*, int)
{
}
