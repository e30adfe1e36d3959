// machine-host's WAV input over any bytes: a file is read or refused with
// std::runtime_error, never read past or trusted for how much to allocate;
// what is read, written back, reads back at the same length and rate (and,
// as float, the same samples).
#include "wav_io.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using velk::host::readWav;
using velk::host::Stereo;
using velk::host::writeWav;

namespace {

// A file that lives in memory only, closed with the object.
struct MemoryFile
{
    int fd = memfd_create("wav_fuzz", MFD_CLOEXEC);
    ~MemoryFile()
    {
        if (fd >= 0)
            close(fd);
    }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
    bool put(const uint8_t* data, size_t size)
    {
        for (size_t done = 0; done < size;) {
            const ssize_t n = write(fd, data + done, size - done);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
};

void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool alike(float a, float b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::isnan(a) ? std::isnan(b) : a == b;
    return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::fabs(a));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte says how to write what was read back: float or 16-bit.
    const bool pcm16 = data[0] & 1;
    MemoryFile in;
    if (in.fd < 0 || !in.put(data + 1, size - 1))
        return 0;
    Stereo audio;
    int rate = 0;
    try {
        audio = readWav(in.path(), &rate);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (audio.left.size() != audio.right.size())
        fail("channels of different lengths");
    // Writing back is for files a machine could be run on.
    if (rate <= 0 || audio.size() > (1u << 20))
        return 0;

    MemoryFile out;
    if (out.fd < 0)
        return 0;
    writeWav(out.path(), audio, rate, pcm16);
    int rateBack = 0;
    const Stereo back = readWav(out.path(), &rateBack);
    if (back.size() != audio.size() || rateBack != rate)
        fail("written back, the file reads at another length or rate");
    if (!pcm16) {
        for (size_t i = 0; i < audio.size(); ++i)
            if (!alike(audio.left[i], back.left[i]) || !alike(audio.right[i], back.right[i]))
                fail("written back as float, a sample changed");
    }
    return 0;
}
