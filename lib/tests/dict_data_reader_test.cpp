/*
 * Tests the dictionary data reader against plain, gzip and dictzip files written to a temporary
 * directory. They cover header fields, chunk table checks, reads of every shape of range, and the
 * chunk cache with its eviction order and shared use counter. They also cover errors on truncated,
 * damaged or wrongly sized data, refused allocations, and which libraries the test program has
 * loaded. Files come from dictzip_test::build, whose Options set header fields, chunk length,
 * explicit chunk pieces or a forced chunk count. Results are compared with the source text through
 * expect_ranges_match.
 */
#include "dict_data_reader/dict_data_reader.h"

#include "tests/dictzip_writer.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <cstdlib>
#include <random>
#include <set>

using dictzip_test::build;
using dictzip_test::Options;
using dictzip_test::sample_text;

namespace {

// Collects the chunk numbers the cache holds; entries with a negative chunk number are empty slots
// and are skipped.
std::set<int> cached_chunks(const dictData &d)
{
    std::set<int> held;
    for (const dictCache &entry : d.cache)
        if (entry.chunk >= 0)
            held.insert(entry.chunk);
    return held;
}

// Reads into a string of exactly size bytes, so a failed read leaves zero bytes in it. When ok is
// given, it receives read's result.
std::string read_range(dictData &d, unsigned long start, unsigned long size, bool *ok = nullptr)
{
    std::string out(size, '\0');
    const bool result = d.read(out.data(), start, size);
    if (ok != nullptr)
        *ok = result;
    return out;
}

// Reads ranges that begin and end on and around chunk boundaries, span several
// chunks, and fall at random, and compares each with the text.
void expect_ranges_match(dictData &d, const std::string &text, unsigned long chunk, unsigned seed, int randomCount)
{
    // For each boundary b = 0, chunk, 2 chunk and so on up to n, it tries starts b-1, b and b+1.
    // Lengths are 0, 1, chunk-1, chunk, chunk+1, 3 chunk and n, each cut to the text end. Example:
    // n = 250, chunk = 100, b = 200, dx = 1 gives s = 201, and length 300 is cut to 49.
    std::vector<std::pair<unsigned long, unsigned long>> ranges;
    const unsigned long n = text.size();
    for (unsigned long b = 0; b <= n; b += chunk) {
        for (long dx : {-1L, 0L, 1L}) {
            // Starts below 0 or past n are skipped. Start n itself stays and yields only empty
            // ranges.
            const long s = static_cast<long>(b) + dx;
            if (s < 0 || static_cast<unsigned long>(s) > n)
                continue;
            for (unsigned long len : {0UL, 1UL, chunk - 1, chunk, chunk + 1, 3 * chunk, n})
                ranges.emplace_back(s, std::min(len, n - s));
        }
    }
    std::mt19937 rng(seed);
    for (int i = 0; i < randomCount; ++i) {
        // Random starts fall in 0..n, and random lengths go up to five chunks, cut to what
        // remains. The fixed seed makes runs repeatable.
        const unsigned long s = rng() % (n + 1);
        const unsigned long len = rng() % (std::min(n - s, 5 * chunk) + 1);
        ranges.emplace_back(s, len);
    }
    // The whole text is also read as a single range.
    ranges.emplace_back(0, n);
    for (const auto &[s, len] : ranges) {
        bool ok = false;
        const std::string got = read_range(d, s, len, &ok);
        // ASSERT stops at the first bad range, so a failing layout reports one range rather than
        // hundreds.
        ASSERT_TRUE(ok) << "start " << s << " size " << len;
        ASSERT_TRUE(got == text.substr(s, len)) << "start " << s << " size " << len;
    }
}

// Gives every test its own temporary directory.
class DictDataTest : public ::testing::Test
{
protected:
    TempDir dir;
};

TEST_F(DictDataTest, PlainFileIsReadStraightFromTheMapping)
{
    const std::string text = sample_text(5000, 1);
    const std::string path = dir.write("plain.dict", text);
    dictData d;
    // With computeCRC set, crc is the CRC-32 of the text. For a plain file origFilename is the
    // path itself, and start..end are the mapped bytes.
    ASSERT_TRUE(d.open(path, 1));
    EXPECT_EQ(d.type, DICT_TEXT);
    EXPECT_EQ(d.length, text.size());
    EXPECT_EQ(d.compressedLength, text.size());
    EXPECT_EQ(d.origFilename, path);
    EXPECT_EQ(d.crc, crc32(0, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size())));
    ASSERT_EQ(static_cast<size_t>(d.end - d.start), text.size());
    EXPECT_EQ(std::string(d.start, d.end), text);

    expect_ranges_match(d, text, 777, 2, 200);
    // Nothing was inflated or buffered for a plain file.
    EXPECT_EQ(d.initialized, 0);
    for (const dictCache &entry : d.cache)
        EXPECT_EQ(entry.inBuffer, nullptr);
}

TEST_F(DictDataTest, PlainFileWithoutCrcRequestHasTheEmptyCrc)
{
    const std::string path = dir.write("plain.dict", "abc");
    dictData d;
    ASSERT_TRUE(d.open(path, 0));
    // With computeCRC 0, crc is crc32's value for no data.
    EXPECT_EQ(d.crc, crc32(0, Z_NULL, 0));
}

TEST_F(DictDataTest, EmptyAndTinyPlainFiles)
{
    // An empty file, a single 0x1f byte and a single ordinary byte must all open as plain text.
    for (const std::string &text : {std::string(), std::string("\x1f"), std::string("x")}) {
        dictData d;
        ASSERT_TRUE(d.open(dir.write("tiny", text), 0)) << text.size();
        EXPECT_EQ(d.type, DICT_TEXT);
        EXPECT_EQ(d.length, text.size());
        EXPECT_EQ(read_range(d, 0, text.size()), text);
        char c;
        // A one-byte read right at the end must fail, so the length is a hard limit.
        EXPECT_FALSE(d.read(&c, text.size(), 1));
    }
}

// One dictzip layout: text size and chunk length.
struct LayoutCase {
    size_t textSize;
    int chunkLength;
};

class DictzipLayoutTest : public DictDataTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(DictzipLayoutTest, EveryRangeMatchesTheText)
{
    const LayoutCase c = GetParam();
    // The seed comes from the case's numbers, so each layout gets different text.
    const std::string text = sample_text(c.textSize, static_cast<unsigned>(c.textSize + c.chunkLength));
    Options opt;
    opt.chunkLength = c.chunkLength;
    const std::string path = dir.write("data.dict.dz", build(text, opt).file);
    dictData d;
    ASSERT_TRUE(d.open(path, 0));
    ASSERT_EQ(d.type, DICT_DICTZIP);
    EXPECT_EQ(d.length, text.size());
    EXPECT_EQ(d.chunkLength, c.chunkLength);
    // The count is the size divided by the chunk length, rounded up, but never below one. 20001
    // bytes at 999 gives 21 chunks, and an empty text gives 1.
    EXPECT_EQ(d.chunkCount, std::max<int>(1, static_cast<int>((c.textSize + c.chunkLength - 1) / c.chunkLength)));
    expect_ranges_match(d, text, static_cast<unsigned long>(c.chunkLength), 3, 400);
}

// The layouts are an empty text, a single byte, exact and one-over multiples of the chunk,
// one-byte chunks, an uneven chunk length, and chunks as long as DICT_INFLATE_BUFFER.
INSTANTIATE_TEST_SUITE_P(Layouts, DictzipLayoutTest,
                         ::testing::Values(LayoutCase{0, 100}, LayoutCase{1, 100}, LayoutCase{100, 100},
                                           LayoutCase{101, 100}, LayoutCase{300, 1}, LayoutCase{20000, 1000},
                                           LayoutCase{20001, 999}, LayoutCase{400000, DICT_INFLATE_BUFFER}));

TEST_F(DictDataTest, HeaderFieldsAndChunkOffsets)
{
    const std::string text = sample_text(3500, 4);
    Options opt;
    opt.hasName = true;
    opt.name = "articles.dict";
    opt.hasComment = true;
    opt.comment = "made for a test";
    opt.headerCrc = true;
    opt.version = 7;
    opt.mtime = 987654321;
    const dictzip_test::Built built = build(text, opt);
    dictData d;
    ASSERT_TRUE(d.open(dir.write("h.dz", built.file), 0));
    EXPECT_EQ(d.type, DICT_DICTZIP);
    EXPECT_EQ(d.method, 8);
    // The four flag bits match the four options set above: header CRC, extra field, name and
    // comment.
    EXPECT_EQ(d.flags, 2 | 4 | 8 | 16);
    EXPECT_EQ(d.mtime, 987654321);
    EXPECT_EQ(d.extraFlags, 2);
    EXPECT_EQ(d.os, 3);
    EXPECT_EQ(d.version, 7);
    EXPECT_EQ(d.origFilename, "articles.dict");
    EXPECT_EQ(d.comment, "made for a test");
    EXPECT_EQ(d.crc, crc32(0, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size())));
    EXPECT_EQ(d.compressedLength, built.file.size());
    ASSERT_EQ(d.chunkCount, 4);
    // Chunk data starts right after the header, whose size is headerLength + 1. Each chunk's
    // offset is the previous one plus that chunk's compressed size.
    unsigned long offset = built.headerSize;
    EXPECT_EQ(static_cast<unsigned long>(d.headerLength) + 1, offset);
    for (int i = 0; i < d.chunkCount; ++i) {
        EXPECT_EQ(d.offsets[i], offset);
        EXPECT_EQ(static_cast<size_t>(d.chunks[i]), built.chunkSizes[i]);
        offset += built.chunkSizes[i];
    }
    expect_ranges_match(d, text, 1000, 5, 50);
}

// A forced count of zero is caught by read_header with its own code, and open refuses the file as
// well.
TEST_F(DictDataTest, ChunkCountZeroIsRefused)
{
    Options opt;
    opt.countOverride = 0;
    const std::string path = dir.write("zero.dz", build(sample_text(100, 6), opt).file);
    dictData d;
    EXPECT_EQ(d.read_header(path, 0), DICT_HEADER_BAD_COUNT);
    EXPECT_FALSE(d.open(path, 0));
}

TEST_F(DictDataTest, ZeroBytesAtAChunkBoundaryCopiesAndInflatesNothing)
{
    const std::string text = sample_text(5000, 7);
    dictData d;
    ASSERT_TRUE(d.open(dir.write("z.dz", build(text).file), 0));
    // The sentinel bytes show that a zero-length read writes nothing.
    char sentinel[4] = {'#', '#', '#', '#'};
    for (unsigned long boundary : {0UL, 1000UL, 3000UL, 5000UL}) {
        EXPECT_TRUE(d.read(sentinel, boundary, 0));
        EXPECT_EQ(std::string(sentinel, 4), "####");
    }
    // Zero-length reads, even at boundaries and at the text's end, bring no chunk into the cache.
    EXPECT_TRUE(cached_chunks(d).empty());

    // A range ending on a boundary leaves the next chunk alone, also at the very end.
    EXPECT_EQ(read_range(d, 1500, 500), text.substr(1500, 500));
    // 1500 + 500 ends exactly at 2000, so only chunk 1 is inflated. Likewise 4000 + 1000 ends at
    // 5000, the text's end, and adds only chunk 4.
    EXPECT_EQ(cached_chunks(d), std::set<int>{1});
    EXPECT_EQ(read_range(d, 4000, 1000), text.substr(4000, 1000));
    EXPECT_EQ(cached_chunks(d), (std::set<int>{1, 4}));
}

// The cache holds five chunks, so a sixth distinct chunk pushes one out.
TEST_F(DictDataTest, SixChunksEvictTheLeastRecentlyUsed)
{
    const std::string text = sample_text(8000, 8);
    dictData d;
    ASSERT_TRUE(d.open(dir.write("lru.dz", build(text).file), 0));
    for (int chunk = 0; chunk < 6; ++chunk)
        EXPECT_EQ(read_range(d, chunk * 1000UL + 10, 5), text.substr(chunk * 1000 + 10, 5));
    // Chunks 0 to 5 were each read once, so chunk 0, the least recently used, is the one dropped.
    EXPECT_EQ(cached_chunks(d), (std::set<int>{1, 2, 3, 4, 5}));

    // Chunk 0 comes back by inflating again, in place of chunk 1, now the oldest.
    EXPECT_EQ(read_range(d, 20, 5), text.substr(20, 5));
    EXPECT_EQ(cached_chunks(d), (std::set<int>{0, 2, 3, 4, 5}));

    // Touching chunk 2 makes chunk 3 the oldest.
    EXPECT_EQ(read_range(d, 2000, 1), text.substr(2000, 1));
    // Offset 6000 lies in chunk 6, which takes chunk 3's slot.
    EXPECT_EQ(read_range(d, 6000, 1), text.substr(6000, 1));
    EXPECT_EQ(cached_chunks(d), (std::set<int>{0, 2, 4, 5, 6}));

    // Buffers, once made, are reused rather than replaced.
    std::set<char *> buffers;
    for (const dictCache &entry : d.cache)
        buffers.insert(entry.inBuffer);
    // Chunk 7 evicts once more, and every slot's buffer pointer must be one seen before.
    EXPECT_EQ(read_range(d, 7000, 1000), text.substr(7000, 1000));
    for (const dictCache &entry : d.cache)
        EXPECT_EQ(buffers.count(entry.inBuffer), 1u);
}

// Stamps from two readers interleave in the order of the calls, which holds only if one counter
// serves both.
TEST_F(DictDataTest, UseStampsComeFromOneCounterForAllReaders)
{
    const std::string text = sample_text(3000, 9);
    const std::string path = dir.write("s.dz", build(text).file);
    dictData a, b;
    ASSERT_TRUE(a.open(path, 0));
    ASSERT_TRUE(b.open(path, 0));
    read_range(a, 0, 1);
    read_range(b, 1000, 1);
    read_range(a, 2000, 1);
    auto stamp_of = [](const dictData &d, int chunk) {
        for (const dictCache &entry : d.cache)
            if (entry.chunk == chunk)
                return entry.stamp;
        // -2 stands for a chunk the reader does not hold.
        return -2;
    };
    EXPECT_LT(stamp_of(a, 0), stamp_of(b, 1));
    EXPECT_LT(stamp_of(b, 1), stamp_of(a, 2));
}

TEST_F(DictDataTest, ExtraFieldOfAnotherKindGivesPlainGzip)
{
    Options opt;
    // An extra field with any other ID makes the file plain gzip. The name stored after that field
    // must still be found.
    opt.id[0] = 'X';
    opt.id[1] = 'Y';
    opt.hasName = true;
    opt.name = "other.txt";
    const std::string text = sample_text(2000, 10);
    dictData d;
    ASSERT_TRUE(d.open(dir.write("gz.gz", build(text, opt).file), 0));
    EXPECT_EQ(d.type, DICT_GZIP);
    EXPECT_EQ(d.origFilename, "other.txt");  // found after skipping the foreign field whole
    EXPECT_EQ(d.length, text.size());
    std::string buffer(10, '#');
    // Plain gzip cannot be read at random: read fails and leaves the buffer untouched.
    EXPECT_FALSE(d.read(buffer.data(), 0, 10));
    EXPECT_EQ(buffer, std::string(10, '#'));
}

TEST_F(DictDataTest, GzipWithoutExtraFieldGivesPlainGzip)
{
    Options opt;
    opt.extra = false;
    dictData d;
    ASSERT_TRUE(d.open(dir.write("gz.gz", build("some text", opt).file), 0));
    EXPECT_EQ(d.type, DICT_GZIP);
    // The text length is still known for plain gzip, here the 9 bytes of "some text".
    EXPECT_EQ(d.length, 9u);
}

TEST_F(DictDataTest, LongNameAndCommentAreCutButTheDataStillReads)
{
    Options opt;
    opt.hasName = true;
    opt.name = std::string(20000, 'n');
    opt.hasComment = true;
    opt.comment = std::string(15000, 'c');
    const std::string text = sample_text(4000, 11);
    dictData d;
    ASSERT_TRUE(d.open(dir.write("long.dz", build(text, opt).file), 0));
    // Name and comment keep only their first 10239 bytes, and the chunk data after them still
    // reads.
    EXPECT_EQ(d.origFilename, std::string(10239, 'n'));
    EXPECT_EQ(d.comment, std::string(10239, 'c'));
    expect_ranges_match(d, text, 1000, 12, 50);
}

TEST_F(DictDataTest, ReadsPastTheTextFail)
{
    const std::string text = sample_text(2500, 13);
    dictData d;
    ASSERT_TRUE(d.open(dir.write("p.dz", build(text).file), 0));
    std::string buffer(4000, '#');
    const unsigned long n = text.size();
    // Every pair runs past the text or wraps around. {1, ~0UL} overflows start plus size, and
    // {~0UL, 0} starts past the end with nothing to read. None of them may touch the buffer, while
    // a zero-length read exactly at the end succeeds.
    const std::pair<unsigned long, unsigned long> bad[] = {{n, 1},    {n - 1, 2}, {0, n + 1}, {n + 1, 0},
                                                           {1, ~0UL}, {~0UL, 2},  {~0UL, 0}};
    for (const auto &[s, len] : bad)
        EXPECT_FALSE(d.read(buffer.data(), s, len)) << s << "+" << len;
    EXPECT_EQ(buffer, std::string(4000, '#'));
    EXPECT_TRUE(d.read(buffer.data(), n, 0));
}

TEST_F(DictDataTest, MissingDirectoryAndUnreadableFilesAreRefused)
{
    dictData d;
    // A missing file and a directory are both refused; read_header names the missing file with
    // DICT_HEADER_CANNOT_OPEN.
    EXPECT_FALSE(d.open(dir.path() + "/missing.dz", 0));
    EXPECT_FALSE(d.open(dir.path(), 0));
    EXPECT_EQ(d.read_header(dir.path() + "/missing.dz", 0), DICT_HEADER_CANNOT_OPEN);
}

TEST_F(DictDataTest, EveryTruncationOfADictzipFileIsRefused)
{
    Options opt;
    opt.hasName = true;
    opt.name = "t";
    opt.chunkLength = 300;
    const std::string file = build(sample_text(1000, 14), opt).file;
    // Every proper prefix of the file is tried, from the empty one up; only prefixes of 0 and 1
    // byte open.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        dictData d;
        const bool opened = d.open(dir.write("cut.dz", file.substr(0, cut)), 0);
        // Below two bytes there is no gzip magic: such a stub is plain text.
        EXPECT_EQ(opened, cut < 2) << cut;
    }
}

// Damaged headers: each case edits a sound file and must make open fail.
struct HeaderDamage {
    const char *what;
    size_t at;  // byte to change (the chunk table starts at 12)
    int value;  // new value, written little-endian over two bytes
    int error;  // what open reports
};

class DamagedHeaderTest : public DictDataTest, public ::testing::WithParamInterface<HeaderDamage>
{
};

TEST_P(DamagedHeaderTest, OpenFails)
{
    const HeaderDamage c = GetParam();
    std::string file = build(sample_text(3000, 15)).file;
    // The value goes in as two little-endian bytes at c.at in a file built with default options.
    file[c.at] = static_cast<char>(c.value & 0xff);
    file[c.at + 1] = static_cast<char>(c.value >> 8);
    dictData d;
    EXPECT_FALSE(d.open(dir.write("bad.dz", file), 0)) << c.what;
    EXPECT_EQ(d.error, c.error) << c.what;
}

// Offsets: 10 XLEN, 12 "RA", 14 subfield length, 16 version, 18 chunk length,
// 20 chunk count, 22 the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedHeaderTest,
    ::testing::Values(HeaderDamage{"chunk length 0", 18, 0, DICT_HEADER_BAD_CHUNK_TABLE},
                      HeaderDamage{"chunk length past the inflate buffer", 18, 60000, DICT_HEADER_BAD_CHUNK_TABLE},
                      HeaderDamage{"count larger than the field", 20, 4, DICT_HEADER_BAD_CHUNK_TABLE},
                      HeaderDamage{"count far past the file", 20, 0xffff, DICT_HEADER_BAD_CHUNK_TABLE},
                      HeaderDamage{"table past the end of the file", 24, 0xffff, DICT_HEADER_BAD_CHUNK_TABLE},
                      HeaderDamage{"extra field shorter than the table", 10, 12, DICT_HEADER_BAD_CHUNK_TABLE},
                      HeaderDamage{"extra field past the end of the file", 10, 0xfff0, DICT_HEADER_TRUNCATED}));

// An allocator that fails the n-th request from when it is armed, and counts
// the blocks still held.
struct FailingAllocator {
    // countdown is decremented on every request, and the request that brings it to zero is
    // refused; later requests succeed again. held counts blocks still out, and failed counts
    // refusals.
    static inline long countdown = 0;  // 0: never fails
    static inline long held = 0;
    static inline long failed = 0;
    static void *alloc(size_t size)
    {
        if (countdown > 0 && --countdown == 0) {
            ++failed;
            return nullptr;
        }
        void *p = std::malloc(size);
        // Only blocks actually handed out count toward held, so a refused request leaves it
        // unchanged.
        if (p != nullptr)
            ++held;
        return p;
    }
    static void release(void *p)
    {
        if (p != nullptr)
            --held;
        std::free(p);
    }
};

TEST_F(DictDataTest, RunningOutOfMemoryIsToldApartFromDamage)
{
    const std::string text = sample_text(3000, 19);
    const std::string path = dir.write("mem.dz", build(text).file);
    // From here on the reader allocates through FailingAllocator; passing two nulls at the end
    // resets that.
    dict_set_allocator(FailingAllocator::alloc, FailingAllocator::release);
    // Fail each request in turn (the chunk table and its offsets, the inflate
    // state and window, the chunk buffers) until a read over two chunks needs
    // no more than were let through.
    long n = 1;
    // Round n lets n-1 requests through and refuses the n-th. The loop ends at the first round
    // where no request was refused, that is, where countdown is still above zero after the open
    // and the read.
    for (;; ++n) {
        FailingAllocator::countdown = n;
        {
            dictData d;
            // A refused allocation during open must be reported as DICT_NO_MEMORY, not as damage.
            if (!d.open(path, 0)) {
                EXPECT_EQ(d.error, DICT_NO_MEMORY) << n;
                continue;
            }
            bool ok = true;
            // 900 + 300 crosses from chunk 0 into chunk 1 at the default chunk length of 1000.
            const std::string got = read_range(d, 900, 300, &ok);
            if (ok) {
                EXPECT_EQ(got, text.substr(900, 300)) << n;
                if (FailingAllocator::countdown > 0)
                    break;  // nothing failed: every request has had its turn
                continue;
            }
            // countdown is now 0, so nothing more is refused. Rereading with the same reader must
            // then succeed and reset error to DICT_HEADER_OK.
            EXPECT_EQ(d.error, DICT_NO_MEMORY) << n;
            // Memory back: the same reader reads on.
            EXPECT_EQ(read_range(d, 900, 300, &ok), text.substr(900, 300)) << n;
            EXPECT_TRUE(ok) << n;
            EXPECT_EQ(d.error, DICT_HEADER_OK) << n;
        }
        // Once each reader is destroyed, every block it took must have been released.
        EXPECT_EQ(FailingAllocator::held, 0) << n;
    }
    dict_set_allocator(nullptr, nullptr);
    // The table, its offsets, the inflate state, its window and a chunk
    // buffer have each failed once.
    EXPECT_GE(FailingAllocator::failed, 5);
    EXPECT_EQ(FailingAllocator::held, 0);
}

TEST_F(DictDataTest, ChunkThatDoesNotInflateFailsOnlyItsReads)
{
    const std::string text = sample_text(5000, 16);
    dictzip_test::Built built = build(text);
    // Fill the middle of chunk 1 with bytes no deflate stream starts with.
    const size_t at = built.headerSize + built.chunkSizes[0];
    // at is chunk 1's file offset: the header plus chunk 0's compressed size. The loop overwrites
    // all of chunk 1's bytes.
    for (size_t i = 0; i < built.chunkSizes[1]; ++i)
        built.file[at + i] = '\xff';
    dictData d;
    ASSERT_TRUE(d.open(dir.write("corrupt.dz", built.file), 0));
    bool ok = true;
    read_range(d, 1200, 10, &ok);
    EXPECT_FALSE(ok);
    read_range(d, 500, 2000, &ok);
    EXPECT_FALSE(ok);
    // Chunk 1, which failed to inflate, is not among the cached chunks.
    EXPECT_EQ(cached_chunks(d).count(1), 0u);
    // The sound chunks on either side still read, in any order.
    EXPECT_EQ(read_range(d, 3000, 2000), text.substr(3000, 2000));
    EXPECT_EQ(read_range(d, 0, 1000), text.substr(0, 1000));
}

// Each case builds one chunk per text piece, so one chunk inflates to a length other than
// chunkLength.
TEST_F(DictDataTest, ChunksOfTheWrongSizeAreReported)
{
    const std::string a(1000, 'a'), c(1000, 'c');
    const std::string full(DICT_INFLATE_BUFFER, 'a');
    struct Case {
        const char *what;
        std::vector<std::string> pieces;
        unsigned long bad;  // the chunk of the wrong size
        int chunkLength;
    };
    const Case cases[] = {
        {"middle chunk one short", {a, std::string(999, 'b'), c}, 1, 1000},
        {"middle chunk one long", {a, std::string(1001, 'b'), c}, 1, 1000},
        {"last chunk longer than a chunk", {a, std::string(1000, 'b'), std::string(1001, 'c')}, 2, 1000},
        {"middle chunk empty", {a, std::string(), c}, 1, 1000},
        // One byte more than the inflate buffer holds: it must not pass as a full chunk.
        {"chunk overflowing the buffer", {full, full + "b", full}, 1, DICT_INFLATE_BUFFER},
        {"last chunk overflowing the buffer in a match", {full, full + "a"}, 1, DICT_INFLATE_BUFFER},
    };
    // Reading the bad chunk alone and reading the whole text must both fail, while chunk 0 still
    // reads.
    for (const Case &k : cases) {
        Options opt;
        opt.pieces = k.pieces;
        opt.chunkLength = k.chunkLength;
        dictData d;
        // open succeeds because chunk sizes are only checked when a chunk is inflated.
        ASSERT_TRUE(d.open(dir.write("sizes.dz", build("", opt).file), 0)) << k.what;
        bool ok = true;
        const unsigned long L = static_cast<unsigned long>(k.chunkLength);
        read_range(d, k.bad * L, L, &ok);
        EXPECT_FALSE(ok) << k.what;
        read_range(d, 0, d.length, &ok);
        EXPECT_FALSE(ok) << k.what;
        // The first chunk is sound on its own.
        EXPECT_EQ(read_range(d, 0, L), k.pieces[0]) << k.what;
    }
}

TEST_F(DictDataTest, TrailerClaimingMoreTextThanTheChunksHoldFailsCleanly)
{
    const std::string text = sample_text(2500, 17);
    // Only the two low bytes of the trailer's length are written; for 2500 and 10000 the two high
    // bytes are zero anyway.
    std::string file = build(text).file;
    // ISIZE says 10000 bytes where three chunks hold 2500.
    file[file.size() - 4] = static_cast<char>(10000 & 0xff);
    file[file.size() - 3] = static_cast<char>(10000 >> 8);
    dictData d;
    ASSERT_TRUE(d.open(dir.write("isize.dz", file), 0));
    // The text the chunks really hold reads; ranges reaching past 2500 fail.
    EXPECT_EQ(read_range(d, 0, 2500), text);
    bool ok = true;
    read_range(d, 2000, 1000, &ok);
    EXPECT_FALSE(ok);
    read_range(d, 9000, 1000, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(DictDataTest, ReopeningAndClosingTwiceAreSafe)
{
    const std::string text = sample_text(3000, 18);
    const std::string dz = dir.write("r.dz", build(text).file);
    const std::string plain = dir.write("r.txt", text);
    dictData d;
    ASSERT_TRUE(d.open(dz, 0));
    EXPECT_EQ(read_range(d, 100, 2000), text.substr(100, 2000));
    // Opening another file on the same reader replaces the first: the type changes and the cache
    // is emptied.
    ASSERT_TRUE(d.open(plain, 0));
    EXPECT_EQ(d.type, DICT_TEXT);
    EXPECT_TRUE(cached_chunks(d).empty());
    EXPECT_EQ(read_range(d, 100, 2000), text.substr(100, 2000));
    ASSERT_TRUE(d.open(dz, 0));
    EXPECT_EQ(read_range(d, 2900, 100), text.substr(2900, 100));
    // Closing twice in a row must work, and start is null afterwards.
    d.close();
    d.close();
    EXPECT_EQ(d.start, nullptr);
}

// The reader maps files; it needs neither the HTTP client nor the plug-in
// records, so this test program, which links the reader alone, has not loaded
// them.
TEST(DictDataLinks, TheReaderLoadsNoHttpClientOrPluginRecords)
{
    // With RTLD_NOLOAD, dlopen returns a handle only for a library that is already loaded, and
    // never loads one.
    for (const char *library : {"libdict_http.so", "libplugin.so", "libcurl.so.4"}) {
        void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        EXPECT_EQ(handle, nullptr) << library;
        if (handle != nullptr)
            dlclose(handle);
    }
    // The mapping library, by contrast, must already be loaded with the reader.
    void *mapping = dlopen("libdict_mapfile.so", RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(mapping, nullptr);
    if (mapping != nullptr)
        dlclose(mapping);
}

}  // namespace
