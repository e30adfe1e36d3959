#include "wav_io.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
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
  // The frame count is the header's claim, which a damaged file makes as large
  // as it likes: read block by block until the data really ends instead of
  // allocating for the claim.
  const size_t ch = static_cast<size_t>(info.channels);
  const sf_count_t block = static_cast<sf_count_t>(std::max<size_t>(1, 65536 / ch));
  std::vector<float> frames(static_cast<size_t>(block) * ch);
  Stereo s;
  for (sf_count_t got; (got = sf_readf_float(f, frames.data(), block)) > 0;) {
    for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
      s.left.push_back(frames[i * ch] * 32767.0f);
      s.right.push_back(frames[i * ch + (ch > 1 ? 1 : 0)] * 32767.0f);
    }
  }
  sf_close(f);
  if (sample_rate) *sample_rate = info.samplerate;
  return s;
}

namespace {

void putLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// 32-bit float WAV written by hand: libsndfile's float header has a 16-byte
// fmt chunk without the extension size that readers of non-PCM formats
// expect (SoX warns "wave header missing extended part of fmt chunk"). This
// one carries it (fmt size 18, extension size 0) and a fact chunk, as the
// format asks of non-PCM data.
void writeFloatWav(const std::string& path, const Stereo& audio, int sample_rate) {
  const uint64_t data_bytes = static_cast<uint64_t>(audio.size()) * 8;
  if (data_bytes > 0xFFFFFFFFull - 64) throw std::runtime_error("writing " + path + " failed: too long for WAV");
  std::string head;
  head += "RIFF";
  putLe(head, static_cast<uint32_t>(4 + (8 + 18) + (8 + 4) + (8 + data_bytes)), 4);
  head += "WAVEfmt ";
  putLe(head, 18, 4);
  putLe(head, 3, 2);  // IEEE float
  putLe(head, 2, 2);  // channels
  putLe(head, static_cast<uint32_t>(sample_rate), 4);
  putLe(head, static_cast<uint32_t>(sample_rate) * 8, 4);  // bytes per second
  putLe(head, 8, 2);                                       // bytes per frame
  putLe(head, 32, 2);                                      // bits per sample
  putLe(head, 0, 2);                                       // extension size
  head += "fact";
  putLe(head, 4, 4);
  putLe(head, static_cast<uint32_t>(audio.size()), 4);
  head += "data";
  putLe(head, static_cast<uint32_t>(data_bytes), 4);

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  std::string block;
  block.reserve(8 * 4096);
  for (size_t i = 0; i < audio.size(); ++i) {
    for (float v : {audio.left[i] / 32767.0f, audio.right[i] / 32767.0f}) {
      uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      putLe(block, bits, 4);
    }
    if (block.size() >= 8 * 4096 || i + 1 == audio.size()) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.close();
  if (!out) throw std::runtime_error("writing " + path + " failed: " + std::strerror(errno));
}

}  // namespace

void writeWav(const std::string& path, const Stereo& audio, int sample_rate, bool pcm16) {
  if (!pcm16) {
    writeFloatWav(path, audio, sample_rate);
    return;
  }
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  std::vector<float> frames(audio.size() * 2);
  for (size_t i = 0; i < audio.size(); ++i) {
    frames[2 * i] = audio.left[i] / 32767.0f;
    frames[2 * i + 1] = audio.right[i] / 32767.0f;
  }
  sf_count_t put = sf_writef_float(f, frames.data(), static_cast<sf_count_t>(audio.size()));
  int err = sf_close(f);
  if (put != static_cast<sf_count_t>(audio.size()) || err != 0) throw std::runtime_error("writing " + path + " failed");
}

}  // namespace velk::host
