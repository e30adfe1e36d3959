// WAV files through libsndfile. Files hold ±1.0 samples; machines work at the
// ±32767 scale, so reading multiplies by 32767 and writing divides by it.
#pragma once

#include "signals.h"

#include <string>

namespace velk::host {

// Mono files feed both channels; files with more than two channels use the
// first two. Throws std::runtime_error with libsndfile's reason on failure.
Stereo readWav(const std::string& path, int* sample_rate);
// 32-bit float samples (IEEE float WAV with the fmt extension size, so every
// reader takes it without a warning), or 16-bit PCM (clipped) when pcm16 is
// set. Throws std::runtime_error when the file cannot be written.
void writeWav(const std::string& path, const Stereo& audio, int sample_rate, bool pcm16 = false);

}  // namespace velk::host
