// Random 1 KB reads over a real dictionary: from cached chunks, and from
// chunks that must be inflated, next to zlib's raw inflate of that chunk alone.
#include "dict_data_reader/dict_data_reader.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

const char* const kDictionary = "/usr/share/dictd/freedict-eng-deu.dict.dz";
constexpr unsigned long kReadSize = 1024;

bool open_or_skip(dictData& d, benchmark::State& state)
{
    if (!d.open(kDictionary, 0) || d.type != DICT_DICTZIP || d.chunkCount < 2 * DICT_CACHE_SIZE) {
        state.SkipWithError("dictionary missing: install dict-freedict-eng-deu");
        return false;
    }
    return true;
}

// 1 KB inside one chunk (not across a boundary), at a random place.
unsigned long offset_in_chunk(const dictData& d, int chunk, std::mt19937& rng)
{
    return static_cast<unsigned long>(chunk) * static_cast<unsigned long>(d.chunkLength)
        + rng() % (static_cast<unsigned long>(d.chunkLength) - kReadSize);
}

void BM_ReadCachedChunk(benchmark::State& state)
{
    dictData d;
    if (!open_or_skip(d, state))
        return;
    std::mt19937 rng(1);
    std::vector<unsigned long> offsets;
    for (int i = 0; i < 4096; ++i)
        offsets.push_back(offset_in_chunk(d, 100 + static_cast<int>(rng() % DICT_CACHE_SIZE), rng));
    char buffer[kReadSize];
    for (unsigned long at : offsets) // warm the cache with those five chunks
        d.read(buffer, at, kReadSize);
    size_t i = 0;
    for (auto _ : state) {
        if (!d.read(buffer, offsets[i++ & 4095], kReadSize))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReadSize));
}

// Chunks picked so that each read misses the cache (never one of the last five used).
std::vector<int> uncached_chunks(const dictData& d)
{
    std::mt19937 rng(2);
    std::vector<int> order;
    for (int i = 0; i < 4096; ++i) {
        int chunk;
        bool recent;
        do {
            chunk = static_cast<int>(rng() % static_cast<unsigned>(d.chunkCount - 1));
            recent = false;
            for (size_t k = order.size() >= 6 ? order.size() - 6 : 0; k < order.size(); ++k)
                recent = recent || order[k] == chunk;
        } while (recent);
        order.push_back(chunk);
    }
    return order;
}

void BM_ReadUncachedChunk(benchmark::State& state)
{
    dictData d;
    if (!open_or_skip(d, state))
        return;
    const std::vector<int> order = uncached_chunks(d);
    std::mt19937 rng(3);
    char buffer[kReadSize];
    size_t i = 0;
    for (auto _ : state) {
        const int chunk = order[i++ % order.size()];
        if (!d.read(buffer, offset_in_chunk(d, chunk, rng), kReadSize))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(state.iterations());
}

// The floor for an uncached read: zlib inflating the same chunks, nothing else.
void BM_RawInflateChunkAlone(benchmark::State& state)
{
    dictData d;
    if (!open_or_skip(d, state))
        return;
    const std::vector<int> order = uncached_chunks(d);
    z_stream z{};
    inflateInit2(&z, -15);
    std::vector<unsigned char> out(DICT_INFLATE_BUFFER);
    size_t i = 0;
    for (auto _ : state) {
        const int chunk = order[i++ % order.size()];
        inflateReset(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d.start + d.offsets[chunk]));
        z.avail_in = static_cast<uInt>(d.chunks[chunk]);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_SYNC_FLUSH);
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_ReadCachedChunk);
BENCHMARK(BM_ReadUncachedChunk);
BENCHMARK(BM_RawInflateChunkAlone);
BENCHMARK_MAIN();
