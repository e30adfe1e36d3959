// dictzip-cat's command line: help and version on standard output with
// status 0, usage faults as one line with status 2, files it cannot read as
// dictionary data with status 1 and a message saying why; plain gzip files
// read from the start, damage named where it is.
#include "tests/dictzip_writer.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Result of one run: exit status, or -1 when the tool did not exit normally, plus its stdout and
// stderr.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs the tool with args through the shell, reads stdout from the pipe, and sends stderr to
// stderr.txt in dir, read back once the tool has exited; each run overwrites that file.
ToolRun run_tool(const std::string &args, const TempDir &dir)
{
    const char *tool = std::getenv("DICTZIP_CAT");
    ToolRun r;
    const std::string err_path = dir.path() + "/stderr.txt";
    FILE *p = popen((std::string(tool) + " " + args + " 2>" + err_path).c_str(), "r");
    char buffer[4096];
    while (p != nullptr) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, p);
        if (n == 0)
            break;
        r.out.append(buffer, n);
    }
    const int raw = p != nullptr ? pclose(p) : -1;
    // Exit codes pass through; a failed popen or a tool killed by a signal gives -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(err_path);
    std::stringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
}

// With no newline, find returns npos and the whole text comes back.
std::string first_line(const std::string &text)
{
    return text.substr(0, text.find('\n'));
}

TEST(DictzipCat, StatusAndFirstLine)
{
    // Unlike the real-data tests, a missing tool skips these checks instead of failing them.
    if (std::getenv("DICTZIP_CAT") == nullptr)
        GTEST_SKIP() << "DICTZIP_CAT is not set";
    TempDir dir;
    const std::string text = dictzip_test::sample_text(4500, 5);
    const dictzip_test::Built built = dictzip_test::build(text);
    const std::string good = dir.write("good.dict.dz", built.file);
    dictzip_test::Options plain_gzip;
    plain_gzip.extra = false;
    const std::string gz = dir.write("plain.gz", dictzip_test::build(text, plain_gzip).file);
    // Twelve bytes end inside the gzip header, so the file is cut before any chunk.
    const std::string truncated = dir.write("truncated.dz", built.file.substr(0, 12));
    // Chunk 2 overwritten with a reserved deflate block type.
    std::string damaged_bytes = built.file;
    // Chunk 2 starts after the header and the compressed sizes of chunks 0 and 1; at chunk length
    // 1000 it holds text offsets 2000 to 2999, the span the error must name.
    const size_t chunk2 = built.headerSize + built.chunkSizes[0] + built.chunkSizes[1];
    for (size_t i = chunk2; i < chunk2 + built.chunkSizes[2]; ++i)
        damaged_bytes[i] = static_cast<char>(0xFF);
    const std::string damaged = dir.write("damaged.dz", damaged_bytes);

    struct Case {
        std::string args;
        int status;
        bool on_stdout;
        std::string first;
    };
    // Arguments, expected exit status, whether the first line is checked on stdout or stderr, and
    // a substring that line must contain.
    const Case cases[] = {
        {"--help", 0, true, "Prints LENGTH bytes"},
        {"-h", 0, true, "Prints LENGTH bytes"},
        {"--version", 0, true, "dictzip-cat 1."},
        {"", 2, false, "dictzip-cat: no file given (try 'dictzip-cat --help')"},
        {"--frobnicate " + good, 2, false, "--frobnicate"},
        {good + " 0", 2, false, "dictzip-cat: LENGTH is missing after OFFSET (try 'dictzip-cat --help')"},
        {good, 2, false, "OFFSET and LENGTH are missing"},
        {good + " x 1", 2, false, "OFFSET must be a whole number of bytes, not 'x'"},
        {good + " 0 -1", 2, false, "LENGTH must be a whole number"},
        {good + " 0 1 2", 2, false, "dictzip-cat: "},
        {dir.path() + "/missing.dz 0 1", 1, false, "missing.dz: No such file or directory"},
        {dir.path() + " 0 1", 1, false, "is a folder, not a dictionary data file"},
        {truncated + " 0 1", 1, false, "truncated.dz: truncated"},
        {"--info " + truncated, 1, false, "truncated.dz: truncated"},
        {good + " 4000 501", 1, false, "range 4000+501 is past the end of the text (4500 bytes)"},
        {damaged + " 0 4500", 1, false, "damaged.dz: damaged data in chunk 2 (text offsets 2000 to 2999)"},
        {damaged + " 2500 100", 1, false, "damaged data in chunk 2 (text offsets 2000 to 2999)"},
        {"--info " + good, 0, true, "type: dictzip"},
        {"--info " + gz, 0, true, "type: gzip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = run_tool(c.args, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(first_line(c.on_stdout ? r.out : r.err).find(c.first), std::string::npos)
            << (c.on_stdout ? r.out : r.err);
        // Success leaves stderr empty; any failure writes exactly one line there.
        if (c.status == 0)
            EXPECT_EQ(r.err, "");
        else
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }

    // What the damage spares reads as before; plain gzip reads like dictzip.
    ToolRun r = run_tool(damaged + " 3100 1400", dir);
    // 3100 plus 1400 reaches 4500 using chunks 3 and 4 only, so the damaged chunk 2 is never
    // inflated.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, text.substr(3100, 1400));
    // Whole text, a span across chunk boundaries, the last byte, and an empty read at the very
    // end.
    for (const auto &[offset, length] : {std::pair<int, int>{0, 4500}, {990, 2020}, {4499, 1}, {4500, 0}}) {
        r = run_tool(gz + " " + std::to_string(offset) + " " + std::to_string(length), dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, text.substr(offset, length)) << offset << "+" << length;
    }
}

}  // namespace
