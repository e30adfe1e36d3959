// Opens any bytes as dictionary data and reads ranges chosen from them: the
// reader must refuse or fail cleanly, never crash or read outside the file.
#include "dict_data_reader/dict_data_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The bytes as a file: an anonymous one in memory where the kernel has them.
std::string as_file(const uint8_t* data, size_t size, int& fd)
{
    fd = memfd_create("dictdata", MFD_CLOEXEC);
    if (fd < 0)
        return std::string();
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            close(fd);
            fd = -1;
            return std::string();
        }
        done += static_cast<size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

// Half the inputs run with an allocator that fails one request, so that the
// paths that handle running out of memory are fuzzed as well.
long fail_countdown = 0;

void* failing_alloc(size_t size)
{
    if (fail_countdown > 0 && --fail_countdown == 0)
        return nullptr;
    return std::malloc(size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fd = -1;
    const std::string path = as_file(data, size, fd);
    if (fd < 0)
        return 0;

    const uLong seed = crc32(0, data, static_cast<uInt>(size));
    std::mt19937_64 rng(seed);
    if (seed & 2) {
        fail_countdown = 1 + static_cast<long>((seed >> 2) % 8);
        dict_set_allocator(failing_alloc, std::free);
    }
    dictData d;
    if (d.open(path, static_cast<int>(seed & 1))) {
        const unsigned long n = d.length;
        const unsigned long chunk = d.chunkLength > 0 ? static_cast<unsigned long>(d.chunkLength) : 4096;
        constexpr unsigned long kMaxRead = 1 << 18;
        std::vector<char> buffer(kMaxRead + 1);
        // The start of the text, chunk by chunk, as far as it goes.
        for (unsigned long at = 0; at < n && at < 8 * chunk; at += chunk) {
            const unsigned long len = std::min(chunk, n - at);
            if (!d.read(buffer.data(), at, len))
                break;
        }
        for (int i = 0; i < 24; ++i) {
            unsigned long start, len;
            switch (rng() % 4) {
            case 0: // anywhere inside the text
                start = n == 0 ? 0 : rng() % (n + 1);
                len = rng() % (std::min(n - start, kMaxRead) + 1);
                break;
            case 1: // on a chunk boundary
                start = std::min(n, (rng() % (n / chunk + 2)) * chunk);
                len = std::min(n - start, (rng() % 3) * chunk);
                break;
            case 2: // past the end
                start = n - std::min(n, rng() % 16);
                len = 1 + rng() % 64;
                break;
            default: // anywhere at all
                start = rng();
                len = rng() % 64;
                break;
            }
            if (len > kMaxRead)
                len = kMaxRead;
            d.read(buffer.data(), start, len);
        }
    }
    d.close();
    dict_set_allocator(nullptr, nullptr);
    fail_countdown = 0;
    close(fd);
    return 0;
}
