// dictzip-cat FILE OFFSET LENGTH   prints that range of the uncompressed text
// dictzip-cat --info FILE          prints the header fields
#include "dict_data_reader.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: dictzip-cat FILE OFFSET LENGTH\n"
                 "       dictzip-cat --info FILE\n");
    return 2;
}

bool parse_number(const char *text, unsigned long &value)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char *endp = nullptr;
    errno = 0;
    value = std::strtoul(text, &endp, 10);
    return errno == 0 && endp != text && *endp == '\0';
}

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

int info(const char *file)
{
    dictData data;
    if (!data.open(file, 1)) {
        std::fprintf(stderr, "dictzip-cat: %s: cannot open as dictionary data\n", file);
        return 1;
    }
    std::printf("type: %s\n", type_name(data.type));
    std::printf("chunk length: %d\n", data.chunkLength);
    std::printf("chunk count: %d\n", data.chunkCount);
    std::printf("original name: %s\n", data.origFilename.c_str());
    if (!data.comment.empty())
        std::printf("comment: %s\n", data.comment.c_str());
    std::printf("crc: %08lx\n", data.crc);
    std::printf("length: %lu\n", data.length);
    std::printf("compressed length: %lu\n", data.compressedLength);
    return 0;
}

int cat(const char *file, unsigned long offset, unsigned long length)
{
    dictData data;
    if (!data.open(file, 0)) {
        std::fprintf(stderr, "dictzip-cat: %s: cannot open as dictionary data\n", file);
        return 1;
    }
    if (offset > data.length || length > data.length - offset) {
        std::fprintf(stderr, "dictzip-cat: %s: range %lu+%lu is past the end of the text (%lu bytes)\n", file, offset,
                     length, data.length);
        return 1;
    }
    std::vector<char> block(1 << 20);
    while (length > 0) {
        const unsigned long n = length < block.size() ? length : block.size();
        if (!data.read(block.data(), offset, n)) {
            std::fprintf(stderr, "dictzip-cat: %s: damaged data at offset %lu\n", file, offset);
            return 1;
        }
        if (std::fwrite(block.data(), 1, n, stdout) != n) {
            std::fprintf(stderr, "dictzip-cat: cannot write: %s\n", std::strerror(errno));
            return 1;
        }
        offset += n;
        length -= n;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--info") == 0)
        return info(argv[2]);
    if (argc != 4)
        return usage();
    unsigned long offset, length;
    if (!parse_number(argv[2], offset) || !parse_number(argv[3], length)) {
        std::fprintf(stderr, "dictzip-cat: OFFSET and LENGTH must be numbers\n");
        return usage();
    }
    return cat(argv[1], offset, length);
}
