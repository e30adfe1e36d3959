// Reads real dictionaries, installed by the test command, and files made by
// the dictzip tool, against their fully decompressed text.
// Missing data fails the test: ./test installs it, and a test that could not
// look must not pass.
#include "dict_data_reader/dict_data_reader.h"

#include "tests/dictzip_writer.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// The compressed dictionary both real-data tests read, checked with g_file_test before anything is
// read.
const char *const kRealDictionary = "/usr/share/dictd/freedict-eng-deu.dict.dz";

// Wraps s in single quotes for the shell; each quote inside becomes '\'' (close, escaped quote,
// reopen), so it's turns into 'it'\''s' and reaches the command as one word.
std::string shell_quote(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs command through popen, appends all of its standard output to out, and succeeds only when
// pclose returns 0, meaning the command exited with status 0; out keeps what was read even on
// failure.
bool run_capture(const std::string &command, std::string &out)
{
    out.clear();
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr)
        return false;
    char block[1 << 16];
    size_t n;
    // Reading stops at the first zero-length fread, which means end of output or a read error.
    while ((n = fread(block, 1, sizeof block, p)) > 0)
        out.append(block, n);
    return pclose(p) == 0;
}

// Only the exit status of the shell's command -v decides; its output goes to /dev/null.
bool have_program(const char *name)
{
    std::string out;
    return run_capture(std::string("command -v ") + name + " >/dev/null 2>&1", out);
}

// A failed read yields a marker string instead of the buffer, so the caller's comparison with the
// expected substring fails and prints it rather than comparing leftover zero bytes.
std::string read_or_fail(dictData &d, unsigned long start, unsigned long size)
{
    std::string out(size, '\0');
    if (!d.read(out.data(), start, size))
        return "<read failed>";
    return out;
}

// Ranges at random, on and around chunk boundaries and across several chunks.
void compare_ranges(dictData &d, const std::string &text, unsigned seed, int count)
{
    const unsigned long n = text.size();
    const unsigned long L = static_cast<unsigned long>(d.chunkLength);
    // Number of chunks, rounded up: n = 2500 with L = 1000 gives 3.
    const unsigned long chunks = (n + L - 1) / L;
    std::mt19937_64 rng(seed);
    std::vector<std::pair<unsigned long, unsigned long>> ranges;
    for (int i = 0; i < count; ++i) {
        // s may equal n, a start exactly at the end; its length is capped by the text left and by
        // four chunks, so n = 2500, s = 2400 allows 0 to 100.
        const unsigned long s = rng() % (n + 1);
        ranges.emplace_back(s, rng() % (std::min(n - s, 4 * L) + 1));
        // k runs from 0 to chunks inclusive, so b can land on n itself; the min keeps it there
        // rather than past the end.
        const unsigned long k = rng() % (chunks + 1);
        const unsigned long b = std::min(k * L, n);
        ranges.emplace_back(b, std::min(n - b, L));                    // exactly one chunk
        ranges.emplace_back(b, std::min(n - b, (1 + rng() % 4) * L));  // several whole chunks
        if (b > 0) {
            // Two bytes straddling boundary b, or just the last byte when b == n.
            ranges.emplace_back(b - 1, std::min(n - b + 1, 2UL));  // across the boundary
            // back never exceeds b, so the start b - back stays at or above zero.
            const unsigned long back = std::min(b, 1 + rng() % (2 * L));
            ranges.emplace_back(b - back, back);  // ending on it
        }
        // A zero-length read at the boundary, which must yield an empty string.
        ranges.emplace_back(b, 0);
    }
    // The last 100 bytes, or the whole text when shorter, to cover the final and usually partial
    // chunk.
    ranges.emplace_back(n - std::min(n, 100UL), std::min(n, 100UL));
    // The assertion stops this helper at the first mismatch and names the start and size that
    // failed.
    for (const auto &[s, len] : ranges)
        ASSERT_TRUE(read_or_fail(d, s, len) == text.substr(s, len)) << "start " << s << " size " << len;
}

TEST(RealDictionary, RandomRangesMatchTheDecompressedFile)
{
    if (!g_file_test(kRealDictionary, G_FILE_TEST_IS_REGULAR) || !have_program("zcat"))
        FAIL() << kRealDictionary << " or zcat is missing: install dict-freedict-eng-deu (./test does)";
    std::string text;
    // zcat's output is the reference text that every read through dictData must reproduce.
    ASSERT_TRUE(run_capture("zcat " + shell_quote(kRealDictionary), text));

    dictData d;
    ASSERT_TRUE(d.open(kRealDictionary, 0));
    ASSERT_EQ(d.type, DICT_DICTZIP);
    // The expected length is masked to its low 32 bits, the width gzip stores the uncompressed
    // size in.
    EXPECT_EQ(d.length, text.size() & 0xffffffffUL);
    EXPECT_EQ(d.crc, crc32(0, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size())));
    // The chunk count must be the text size divided by the chunk length, rounded up.
    EXPECT_EQ(static_cast<unsigned long>(d.chunkCount),
              (text.size() + static_cast<unsigned long>(d.chunkLength) - 1)
                  / static_cast<unsigned long>(d.chunkLength));
    // A fixed seed makes a failing range reproducible; each of the 600 rounds adds up to six
    // ranges.
    compare_ranges(d, text, 2024, 600);
}

TEST(RealDictionary, DictzipCatPrintsTheSameRanges)
{
    // The program under test is taken from this variable and run through the shell.
    const char *tool = std::getenv("DICTZIP_CAT");
    if (tool == nullptr)
        FAIL() << "DICTZIP_CAT is not set";
    if (!g_file_test(kRealDictionary, G_FILE_TEST_IS_REGULAR) || !have_program("zcat"))
        FAIL() << kRealDictionary << " or zcat is missing: install dict-freedict-eng-deu (./test does)";
    std::string text;
    ASSERT_TRUE(run_capture("zcat " + shell_quote(kRealDictionary), text));
    std::mt19937 rng(7);
    for (int i = 0; i < 5; ++i) {
        // Starts leave at least 300000 bytes of text and lengths stay below 300000, so each range
        // lies inside the text.
        const unsigned long s = rng() % (text.size() - 300000);
        const unsigned long len = rng() % 300000;
        std::string out;
        ASSERT_TRUE(run_capture(shell_quote(tool) + " " + shell_quote(kRealDictionary) + " " + std::to_string(s) + " "
                                    + std::to_string(len),
                                out));
        EXPECT_TRUE(out == text.substr(s, len)) << s << "+" << len;
    }
    std::string out;
    // Offset equal to the text size with length 1 runs past the end, so the tool must exit with a
    // failure status; its message is discarded.
    EXPECT_FALSE(run_capture(shell_quote(tool) + " " + shell_quote(kRealDictionary) + " " + std::to_string(text.size())
                                 + " 1 2>/dev/null",
                             out));
}

TEST(DictzipTool, FilesItMakesReadBack)
{
    if (!have_program("dictzip"))
        FAIL() << "the dictzip tool is missing: install dictzip (./test does)";
    TempDir dir;
    // Sizes around the tool's chunk length, and a text of several chunks.
    for (size_t size : {size_t(0), size_t(1), size_t(58315), size_t(58316), size_t(400000)}) {
        // The seed follows the size, so each size gets different text.
        const std::string text = dictzip_test::sample_text(size, static_cast<unsigned>(size));
        const std::string plain = dir.write("words.dict", text);
        std::string out;
        // The 2>&1 folds the tool's messages into out, so a failure prints them.
        ASSERT_TRUE(run_capture("dictzip -f " + shell_quote(plain) + " 2>&1", out)) << out;
        dictData d;
        if (size == 0) {
            // The tool writes an empty text with a chunk count of 0, which is refused.
            EXPECT_FALSE(d.open(plain + ".dz", 0));
            continue;
        }
        ASSERT_TRUE(d.open(plain + ".dz", 0)) << size;
        // The header's stored name must be the plain file's base name, without the directory.
        EXPECT_EQ(d.length, text.size());
        EXPECT_EQ(d.origFilename, "words.dict");
        EXPECT_EQ(d.type, DICT_DICTZIP);
        compare_ranges(d, text, static_cast<unsigned>(size) + 1, 100);
        // The .dz is deleted so the next size starts from the plain file alone.
        g_remove((plain + ".dz").c_str());
    }
}

TEST(DictzipCat, InfoPrintsTheHeaderFields)
{
    const char *tool = std::getenv("DICTZIP_CAT");
    if (tool == nullptr)
        FAIL() << "DICTZIP_CAT is not set";
    TempDir dir;
    const std::string text = dictzip_test::sample_text(4500, 3);
    dictzip_test::Options opt;
    opt.hasName = true;
    opt.name = "made.dict";
    // 4500 bytes at the writer's default chunk length of 1000 make five chunks, the count the
    // --info output must show.
    const std::string path = dir.write("made.dict.dz", dictzip_test::build(text, opt).file);
    // Eight lowercase hex digits with leading zeros, the form expected after "crc: ".
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef *>(text.data()), static_cast<uInt>(text.size())));
    std::string out;
    ASSERT_TRUE(run_capture(shell_quote(tool) + " --info " + shell_quote(path), out));
    // Each line is searched anywhere in the output, so their order is not checked.
    for (const std::string &line : {std::string("type: dictzip\n"), std::string("chunk length: 1000\n"),
                                    std::string("chunk count: 5\n"), std::string("original name: made.dict\n"),
                                    std::string("crc: ") + crc + "\n", "length: " + std::to_string(text.size()) + "\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;

    // Bytes 990 to 3009 start in chunk 0 and end in chunk 3, so four chunks are inflated and
    // joined.
    ASSERT_TRUE(run_capture(shell_quote(tool) + " " + shell_quote(path) + " 990 2020", out));
    EXPECT_EQ(out, text.substr(990, 2020));
    // Bad arguments and bad files end with a failure status, not a crash.
    for (const std::string &args : {std::string("--info /nonexistent"), shell_quote(path) + " x 1",
                                    shell_quote(path) + " 4000 501", std::string("")})
        EXPECT_FALSE(run_capture(shell_quote(tool) + " " + args + " 2>/dev/null", out)) << args;
}

}  // namespace
