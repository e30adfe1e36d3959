#include "wav_io.h"

#include <sndfile.h>

#include <stdexcept>
#include <vector>

namespace velk::host {

Stereo readWav(const std::string& path, int* sample_rate) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
  if (info.channels < 1 || info.frames < 0) {
    sf_close(f);
    throw std::runtime_error(path + ": no audio channels");
  }
  std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
  sf_close(f);
  Stereo s(static_cast<size_t>(got));
  const size_t ch = static_cast<size_t>(info.channels);
  for (size_t i = 0; i < s.size(); ++i) {
    s.left[i] = frames[i * ch] * 32767.0f;
    s.right[i] = frames[i * ch + (ch > 1 ? 1 : 0)] * 32767.0f;
  }
  if (sample_rate) *sample_rate = info.samplerate;
  return s;
}

void writeWav(const std::string& path, const Stereo& audio, int sample_rate, bool pcm16) {
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | (pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  if (pcm16) sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  std::vector<float> frames(audio.size() * 2);
  for (size_t i = 0; i < audio.size(); ++i) {
    frames[2 * i] = audio.left[i] / 32767.0f;
    frames[2 * i + 1] = audio.right[i] / 32767.0f;
  }
  sf_count_t put = sf_writef_float(f, frames.data(), static_cast<sf_count_t>(audio.size()));
  int err = sf_close(f);
  if (put != static_cast<sf_count_t>(audio.size()) || err != 0)
    throw std::runtime_error("writing " + path + " failed");
}

}  // namespace velk::host
