// Builds dictzip files in memory for the tests: every chunk is deflated after
// a full flush, so it inflates on its own, and its compressed size goes into
// the "RA" table. Options produce the damaged and unusual files the reader
// must cope with.
#ifndef LEXON_TESTS_DICTZIP_WRITER_H
#define LEXON_TESTS_DICTZIP_WRITER_H

#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace dictzip_test {

struct Options {
    int chunkLength = 1000;
    // When not empty: the text of each chunk, overriding the even split (for
    // chunks of the wrong size).
    std::vector<std::string> pieces;
    std::string name;
    bool hasName = false;
    std::string comment;
    bool hasComment = false;
    bool headerCrc = false;
    bool extra = true;
    char id[2] = {'R', 'A'};
    int version = 1;
    int countOverride = -1;  // written instead of the real chunk count when >= 0
    uint32_t mtime = 1234567890;
};

struct Built {
    std::string file;
    size_t headerSize = 0;  // bytes before the first chunk
    std::vector<size_t> chunkSizes;
};

inline void put16(std::string &out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

inline void put32(std::string &out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

inline Built build(const std::string &text, Options opt = {})
{
    std::vector<std::string> pieces = opt.pieces;
    if (pieces.empty()) {
        for (size_t at = 0; at < text.size(); at += static_cast<size_t>(opt.chunkLength))
            pieces.push_back(text.substr(at, static_cast<size_t>(opt.chunkLength)));
        if (pieces.empty())
            pieces.emplace_back();
    }

    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string body;
    Built built;
    std::string all;
    for (size_t i = 0; i < pieces.size(); ++i) {
        all += pieces[i];
        std::string out(deflateBound(&z, pieces[i].size()) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef *>(pieces[i].data());
        z.avail_in = static_cast<uInt>(pieces[i].size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        const bool last = i + 1 == pieces.size();
        const int rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
        // A flush right after a flush has nothing to write (Z_BUF_ERROR): an empty chunk.
        const bool empty_flush = !last && rc == Z_BUF_ERROR && pieces[i].empty();
        if ((rc != (last ? Z_STREAM_END : Z_OK) && !empty_flush) || z.avail_in != 0) {
            deflateEnd(&z);
            throw std::runtime_error("deflate");
        }
        out.resize(out.size() - z.avail_out);
        built.chunkSizes.push_back(out.size());
        body += out;
    }
    deflateEnd(&z);

    std::string &f = built.file;
    int flags = 0;
    if (opt.headerCrc)
        flags |= 2;
    if (opt.extra)
        flags |= 4;
    if (opt.hasName)
        flags |= 8;
    if (opt.hasComment)
        flags |= 16;
    f += '\x1f';
    f += '\x8b';
    f += '\x08';
    f += static_cast<char>(flags);
    put32(f, opt.mtime);
    f += '\x02';
    f += '\x03';
    if (opt.extra) {
        const unsigned count = static_cast<unsigned>(pieces.size());
        put16(f, 10 + 2 * count);
        f += opt.id[0];
        f += opt.id[1];
        put16(f, 6 + 2 * count);
        put16(f, static_cast<unsigned>(opt.version));
        put16(f, static_cast<unsigned>(opt.chunkLength));
        put16(f, opt.countOverride >= 0 ? static_cast<unsigned>(opt.countOverride) : count);
        for (size_t size : built.chunkSizes)
            put16(f, static_cast<unsigned>(size));
    }
    if (opt.hasName) {
        f += opt.name;
        f += '\0';
    }
    if (opt.hasComment) {
        f += opt.comment;
        f += '\0';
    }
    if (opt.headerCrc)
        put16(f, 0);
    built.headerSize = f.size();
    f += body;
    put32(f,
          static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(all.data()), static_cast<uInt>(all.size()))));
    put32(f, static_cast<uint32_t>(all.size()));
    return built;
}

// Text that compresses like dictionary articles: words, punctuation, lines.
inline std::string sample_text(size_t size, unsigned seed)
{
    static const char *words[] = {"house", "Haus", "tree", "Baum", "water", "Wasser", "<b>",    "</b>", "noun", "verb",
                                  "the",   "der",  "die",  "das",  "1.",    "2.",     "(fig.)", "\n",   "\t",   ";"};
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size) {
        out += words[rng() % (sizeof words / sizeof words[0])];
        out += (rng() % 7 == 0) ? '\n' : ' ';
        if (rng() % 50 == 0)
            out += static_cast<char>(rng() % 256);
    }
    out.resize(size);
    return out;
}

}  // namespace dictzip_test

#endif
