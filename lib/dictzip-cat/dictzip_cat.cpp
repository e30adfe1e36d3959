// dictzip-cat FILE OFFSET LENGTH   prints that range of the uncompressed text
// dictzip-cat --info FILE          prints the header fields
//
// Exit status: 0 done, 1 the file cannot be read as dictionary data or the
// range cannot be read from it, 2 the command line is wrong.
#include "dict_data_reader/dict_data_reader.h"

#include <CLI/CLI.hpp>

#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The three exit statuses named in the file's header comment; every path out of main returns one
// of them.
enum { kOk = 0, kFailed = 1, kUsage = 2 };

// Prints the file name and the reason on stderr and returns kFailed, so each caller can report and
// leave in one statement.
int failed(const std::string &file, const std::string &message)
{
    std::fprintf(stderr, "dictzip-cat: %s: %s\n", file.c_str(), message.c_str());
    return kFailed;
}

// Prints a command-line fault with a pointer to --help and returns kUsage, which gives exit status
// 2.
int usage_fault(const std::string &message)
{
    std::fprintf(stderr, "dictzip-cat: %s (try 'dictzip-cat --help')\n", message.c_str());
    return kUsage;
}

// The first-character test rejects input that strtoul would accept quietly: an empty string,
// leading blanks and signs, so "-1" cannot wrap to a huge count. errno catches values beyond
// unsigned long, and *endp catches trailing text. So "12x" fails and "0012" gives 12.
bool parse_number(const std::string &text, unsigned long &value)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char *endp = nullptr;
    errno = 0;
    value = std::strtoul(text.c_str(), &endp, 10);
    return errno == 0 && *endp == '\0';
}

// Turns the reader's type constant into the word printed by --info; any other value prints
// "unknown".
const char *type_name(int type)
{
    switch (type) {
    case DICT_TEXT:
        return "plain";
    case DICT_GZIP:
        return "gzip";
    case DICT_DICTZIP:
        return "dictzip";
    default:
        return "unknown";
    }
}

// Opens file as dictionary data, or says why it cannot be: missing, not a
// regular file, unreadable, or which part of its header is damaged.
bool open_data(dictData &data, const std::string &file, int computeCRC, int *status)
{
    // These checks run before data.open so that each common failure gets its own message. stat's
    // errno text covers a missing path, and the mode tests then refuse folders and then any other
    // kind of non-regular file.
    struct stat st;
    if (stat(file.c_str(), &st) != 0) {
        *status = failed(file, std::strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *status = failed(file, "is a folder, not a dictionary data file");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *status = failed(file, "is not a regular file");
        return false;
    }
    // Opening and closing at once only tests that the file can be read, so a permission problem is
    // reported through strerror rather than as a general open failure.
    if (FILE *f = std::fopen(file.c_str(), "rb"))
        std::fclose(f);
    else {
        *status = failed(file, std::strerror(errno));
        return false;
    }
    if (data.open(file, computeCRC))
        return true;
    // data.error names the header check that failed. Any other code lands on the general message,
    // including a file that passed every test above.
    switch (data.error) {
    case DICT_HEADER_TRUNCATED:
        *status = failed(file, "truncated: the file ends inside its gzip header or before its trailer");
        break;
    case DICT_HEADER_BAD_CHUNK_TABLE:
        *status = failed(file, "damaged dictzip chunk table (chunk length 0 or too long, or chunks outside the file)");
        break;
    case DICT_HEADER_BAD_COUNT:
        *status = failed(file, "damaged dictzip header: no chunks");
        break;
    default:
        *status = failed(file, "cannot open as dictionary data (the file changed while it was opened?)");
        break;
    }
    return false;
}

int info(const std::string &file)
{
    dictData data;
    int status = kFailed;
    // computeCRC is 1 here and 0 in cat. The tests show that for plain text it decides whether crc
    // is the text's CRC-32 or the CRC of no data.
    if (!open_data(data, file, 1, &status))
        return status;
    std::printf("type: %s\n", type_name(data.type));
    std::printf("chunk length: %d\n", data.chunkLength);
    std::printf("chunk count: %d\n", data.chunkCount);
    std::printf("original name: %s\n", data.origFilename.c_str());
    if (!data.comment.empty())
        std::printf("comment: %s\n", data.comment.c_str());
    std::printf("crc: %08lx\n", data.crc);
    std::printf("length: %lu\n", data.length);
    std::printf("compressed length: %lu\n", data.compressedLength);
    // A failed flush, for instance on a full or closed stdout, gives exit status 1 even though
    // every printf ran.
    return std::fflush(stdout) == 0 ? kOk : kFailed;
}

// A short fwrite count means a write error. It is reported here once, so callers only need to
// return kFailed.
bool write_out(const char *bytes, size_t n)
{
    if (std::fwrite(bytes, 1, n, stdout) == n)
        return true;
    std::fprintf(stderr, "dictzip-cat: cannot write: %s\n", std::strerror(errno));
    return false;
}

// A gzip file without a chunk table cannot be read at random: inflate it from
// the start up to the range instead.
int cat_gzip(const std::string &file, unsigned long offset, unsigned long length)
{
    // The file is opened again through zlib. It is inflated in 64 KiB blocks from the start, and
    // at holds the text offset of the current block's first byte.
    gzFile gz = gzopen(file.c_str(), "rb");
    if (gz == nullptr)
        return failed(file, std::strerror(errno));
    std::vector<char> block(1 << 16);
    unsigned long at = 0;
    int status = kOk;
    while (length > 0) {
        const int got = gzread(gz, block.data(), static_cast<unsigned>(block.size()));
        // A result of zero or less means an error or an end of stream before the range was served.
        // Both are reported with the text offset reached, and zlib's message is added only when
        // gzerror gives a code other than Z_OK.
        if (got <= 0) {
            int code = Z_OK;
            const char *why = gzerror(gz, &code);
            status = failed(file,
                            "damaged gzip data after text offset " + std::to_string(at)
                                + (code != Z_OK && why ? std::string(": ") + why : std::string()));
            break;
        }
        // Example with 64 KiB blocks, offset 70000 and length 10. The first block ends at 65536,
        // which is not past 70000, so it is skipped. The second has at 65536 and end 131072, so
        // from = 4464 and n = min(10, 65536 - 4464) = 10.
        const unsigned long end = at + static_cast<unsigned long>(got);
        if (end > offset) {
            const unsigned long from = std::max(offset, at) - at;
            const unsigned long n = std::min<unsigned long>(length, static_cast<unsigned long>(got) - from);
            if (!write_out(block.data() + from, n)) {
                status = kFailed;
                break;
            }
            // Moving offset forward with the output means max(offset, at) equals at on later
            // blocks, so they are written from their first byte.
            length -= n;
            offset += n;
        }
        at = end;
    }
    gzclose(gz);
    if (status == kOk && std::fflush(stdout) != 0)
        status = kFailed;
    return status;
}

int cat(const std::string &file, unsigned long offset, unsigned long length)
{
    dictData data;
    int status = kFailed;
    if (!open_data(data, file, 0, &status))
        return status;
    // offset is checked against data.length first, so data.length - offset cannot wrap. Comparing
    // length with that difference avoids computing offset + length, which could overflow.
    if (offset > data.length || length > data.length - offset)
        return failed(file,
                      "range " + std::to_string(offset) + "+" + std::to_string(length)
                          + " is past the end of the text (" + std::to_string(data.length) + " bytes)");
    // Plain gzip has no chunk table, and the tests show data.read fails on it, so it is inflated
    // sequentially instead.
    if (data.type == DICT_GZIP)
        return cat_gzip(file, offset, length);
    // Read chunk by chunk, so damage is reported where it is.
    const unsigned long step = data.type == DICT_DICTZIP ? static_cast<unsigned long>(data.chunkLength) : 1UL << 20;
    // A plain text file has no chunks. The 1 MiB step then only bounds the buffer and the span
    // named in an error.
    std::vector<char> block(step);
    while (length > 0) {
        // room is what is left of the current chunk, so every read stays inside one chunk. With
        // step 1000, offset 1500 and length 700, the first read is n = 500 (bytes 1500 to 1999).
        // Then offset 2000 gives room 1000, and the second read is n = 200.
        const unsigned long room = step - offset % step;
        const unsigned long n = std::min(length, room);
        if (!data.read(block.data(), offset, n)) {
            // The span reported is the chunk's text offsets, with the end cut to the text length.
            // With step 1000 and a 2500-byte text, chunk 2 shows 2000 to 2499.
            const unsigned long chunk = offset / step;
            return failed(file,
                          "damaged data in chunk " + std::to_string(chunk) + " (text offsets "
                              + std::to_string(chunk * step) + " to "
                              + std::to_string(std::min(data.length, (chunk + 1) * step) - 1) + ")");
        }
        if (!write_out(block.data(), n))
            return kFailed;
        offset += n;
        length -= n;
    }
    return std::fflush(stdout) == 0 ? kOk : kFailed;
}

}  // namespace

int main(int argc, char **argv)
{
    // The third argument sets the program name that help and version output use.
    CLI::App app("Prints LENGTH bytes of the text of a dictionary data file (plain, gzip or dictzip) from OFFSET\n"
                 "on, or with --info its header.",
                 "dictzip-cat");
    app.set_version_flag("--version", std::string("dictzip-cat ") + DICTZIP_CAT_VERSION, "Show the version and exit.");
    app.set_help_flag("-h,--help", "Show this help and exit.");
    app.footer("Offsets and lengths count bytes of the uncompressed text.\n"
               "Exit status: 0 done, 1 the file cannot be read as dictionary data or the range cannot be read\n"
               "from it, 2 the command line is wrong.");
    bool show_info = false;
    std::string file, offset_text, length_text;
    app.add_flag("--info", show_info,
                 "Print the header fields: type, chunk length and count, original name, CRC, length.");
    // Only FILE is required by CLI11, so --info works without a range. Missing OFFSET or LENGTH is
    // checked after parsing to give a precise message. The empty type_name drops the type hint
    // from the help text.
    app.add_option("FILE", file, "The dictionary data file.")->required()->type_name("");
    // OFFSET and LENGTH are kept as strings and parsed by parse_number, so bad numbers get exit
    // status 2 and this program's own wording.
    app.add_option("OFFSET", offset_text, "Where the range starts in the text, in bytes.")->type_name("");
    app.add_option("LENGTH", length_text, "How many bytes to print.")->type_name("");
    // CLI11 signals help and version as exceptions derived from ParseError. They must be caught
    // before ParseError or they would be reported as usage faults.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        const std::string help = app.help();
        std::fputs(help.c_str(), stdout);
        // Makes sure the help text ends with a newline.
        if (help.empty() || help.back() != '\n')
            std::fputc('\n', stdout);
        return kOk;
    } catch (const CLI::CallForVersion &e) {
        std::printf("%s\n", e.what());
        return kOk;
    } catch (const CLI::ParseError &e) {
        // With no arguments at all, CLI11's message about the missing FILE is replaced by a
        // shorter one.
        return usage_fault(argc < 2 ? std::string("no file given") : e.what());
    }
    if (show_info) {
        // An OFFSET given with --info is refused rather than ignored.
        if (!offset_text.empty())
            return usage_fault("--info takes only FILE, not '" + offset_text + "'");
        return info(file);
    }
    // Positional options fill in order, so a missing OFFSET means LENGTH is missing too. Checking
    // OFFSET first lets the message name both.
    if (offset_text.empty())
        return usage_fault("OFFSET and LENGTH are missing after FILE");
    if (length_text.empty())
        return usage_fault("LENGTH is missing after OFFSET");
    unsigned long offset = 0, length = 0;
    if (!parse_number(offset_text, offset))
        return usage_fault("OFFSET must be a whole number of bytes, not '" + offset_text + "'");
    if (!parse_number(length_text, length))
        return usage_fault("LENGTH must be a whole number of bytes, not '" + length_text + "'");
    return cat(file, offset, length);
}
