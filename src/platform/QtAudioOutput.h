#pragma once

#include "platform/AudioOutput.h"

#include <memory>

// The sound device through Qt Multimedia; null when the system has no output device.
std::unique_ptr<AudioOutput> openQtAudioOutput(AudioSource *source);
