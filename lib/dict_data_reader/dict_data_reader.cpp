/*
 * Reads dictionary article text by byte offset from a plain file or a dictzip file. open runs
 * read_header over a stdio handle to learn the type, the gzip header fields, the chunk table and
 * the trailer's CRC and length. It then maps the whole file through MapFile and checks that the
 * mapping still matches what the header pass measured. read copies plain text straight from the
 * mapping. For dictzip it turns the range into chunk numbers, inflates each needed chunk from the
 * mapping into one of the DICT_CACHE_SIZE cache entries (one raw-inflate stream, reset per chunk),
 * and copies the slices out. Tables, inflate buffers and zlib's state all come from the
 * replaceable allocator, and close releases them, so open must precede read.
 */
#include "dict_data_reader/dict_data_reader.h"

#include <glib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The two gzip magic bytes, followed by the header flag bits that decide which optional fields
// follow the fixed part.
constexpr int kGzipMagic1 = 0x1f;
constexpr int kGzipMagic2 = 0x8b;
constexpr int kFHCRC = 2;
constexpr int kFEXTRA = 4;
constexpr int kFNAME = 8;
constexpr int kFCOMMENT = 16;
// Names and comments are kept up to this many bytes (with the NUL); longer
// ones are cut, but still counted so the chunk offsets stay right.
constexpr size_t kNameBuffer = 10240;
// Block size for the CRC pass over a plain file; the block lives on the stack of read_header.
constexpr size_t kCrcBlock = 10240;

// Hooks set by dict_set_allocator; while they are null, allocate and release fall back to malloc
// and free.
dict_alloc_func alloc_fn = nullptr;
dict_free_func free_fn = nullptr;

void *allocate(size_t size)
{
    return alloc_fn != nullptr ? alloc_fn(size) : std::malloc(size);
}

void release(void *p)
{
    if (free_fn != nullptr)
        free_fn(p);
    else
        std::free(p);
}

// The inflate stream takes its memory from the same place.
voidpf zlib_alloc(voidpf, uInt items, uInt size)
{
    // The count is widened before multiplying, so the product is computed in size_t rather than
    // uInt.
    return allocate(static_cast<size_t>(items) * size);
}

void zlib_free(voidpf, voidpf p)
{
    release(p);
}

// Closes the stdio handle on every return path of read_header, including the many early failures.
struct FileCloser {
    FILE *fp;
    ~FileCloser()
    {
        if (fp != nullptr)
            std::fclose(fp);
    }
};

bool read_bytes(FILE *fp, unsigned char *out, size_t n)
{
    return std::fread(out, 1, n, fp) == n;
}

bool read_u16(FILE *fp, int &value)
{
    unsigned char b[2];
    if (!read_bytes(fp, b, 2))
        return false;
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    value = b[0] | (b[1] << 8);
    return true;
}

unsigned long le32(const unsigned char *b)
{
    return static_cast<unsigned long>(b[0]) | (static_cast<unsigned long>(b[1]) << 8)
        | (static_cast<unsigned long>(b[2]) << 16) | (static_cast<unsigned long>(b[3]) << 24);
}

// Reads a NUL-terminated field; false when the file ends first.
bool read_zstring(FILE *fp, std::string &out, long &fieldLength)
{
    out.clear();
    fieldLength = 0;
    for (;;) {
        // Every byte up to the NUL is counted in fieldLength, even past kNameBuffer, so the caller
        // can add the full field length to the header offset.
        int c = std::fgetc(fp);
        if (c == EOF)
            return false;
        if (c == 0)
            return true;
        ++fieldLength;
        if (out.size() + 1 < kNameBuffer)
            out += static_cast<char>(c);
    }
}

}  // namespace

void dict_set_allocator(dict_alloc_func alloc, dict_free_func release_func)
{
    alloc_fn = alloc;
    free_fn = release_func;
}

dictData::dictData()
    : start(nullptr),
      end(nullptr),
      size(0),
      type(DICT_UNKNOWN),
      zStream(),
      initialized(0),
      headerLength(9),
      method(0),
      flags(0),
      mtime(0),
      extraFlags(0),
      os(0),
      version(0),
      chunkLength(0),
      chunkCount(0),
      chunks(nullptr),
      offsets(nullptr),
      crc(0),
      length(0),
      compressedLength(0),
      error(DICT_HEADER_OK)
{
    // Entries start with no chunk, no buffer and stamp -1, below any counter value, so empty
    // entries are picked first for eviction.
    for (dictCache &entry : cache)
        entry = dictCache{-1, nullptr, -1, 0};
}

dictData::~dictData()
{
    close();
}

void dictData::free_tables()
{
    // The pointers are nulled after release so a later close or read_header does not hand them
    // back a second time.
    release(chunks);
    release(offsets);
    chunks = nullptr;
    offsets = nullptr;
}

int dictData::read_header(const std::string &fname, int computeCRC)
{
    // Clears everything an earlier header left, so fields of a previous file do not survive into
    // this one.
    free_tables();
    headerLength = 9;
    type = DICT_UNKNOWN;
    method = flags = extraFlags = os = version = 0;
    chunkLength = chunkCount = 0;
    mtime = 0;
    crc = length = compressedLength = 0;
    origFilename.clear();
    comment.clear();

    FileCloser file{std::fopen(fname.c_str(), "rb")};
    FILE *fp = file.fp;
    if (fp == nullptr)
        return DICT_HEADER_CANNOT_OPEN;
    struct stat st;
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode))
        return DICT_HEADER_CANNOT_OPEN;
    // Taken before any reading; used both as the length of a plain file and as the bound for the
    // header and trailer checks below.
    const unsigned long fileSize = static_cast<unsigned long>(st.st_size);

    unsigned char magic[2] = {0, 0};
    const size_t got = std::fread(magic, 1, 2, fp);
    if (got < 2 || magic[0] != kGzipMagic1 || magic[1] != kGzipMagic2) {
        type = DICT_TEXT;
        length = compressedLength = fileSize;
        origFilename = fname;
        mtime = st.st_mtime;
        // The CRC of no bytes; it stays the stored value when computeCRC is 0.
        crc = crc32(0L, Z_NULL, 0);
        if (computeCRC) {
            std::rewind(fp);
            unsigned char block[kCrcBlock];
            size_t n;
            while ((n = std::fread(block, 1, sizeof block, fp)) > 0)
                crc = crc32(crc, block, static_cast<uInt>(n));
            if (std::ferror(fp))
                return DICT_HEADER_CANNOT_OPEN;
        }
        return DICT_HEADER_OK;
    }

    type = DICT_GZIP;
    unsigned char fixed[8];
    if (!read_bytes(fp, fixed, sizeof fixed))
        return DICT_HEADER_TRUNCATED;
    method = fixed[0];
    flags = fixed[1];
    mtime = static_cast<time_t>(le32(fixed + 2));
    extraFlags = fixed[6];
    os = fixed[7];

    // Header lengths are summed wide, so a huge extra field or name cannot wrap.
    long header = 9;
    if (flags & kFEXTRA) {
        int xlen;
        unsigned char id[2];
        if (!read_u16(fp, xlen) || !read_bytes(fp, id, 2))
            return DICT_HEADER_TRUNCATED;
        // The extra field is xlen bytes plus its own 2-byte length. With xlen 20, header becomes
        // 31, the field spans bytes 10..31 and the seek below lands on 32.
        header += xlen + 2;
        if (id[0] == 'R' && id[1] == 'A' && xlen >= 4) {
            int subLength, count;
            if (!read_u16(fp, subLength) || !read_u16(fp, version) || !read_u16(fp, chunkLength)
                || !read_u16(fp, count))
                return DICT_HEADER_TRUNCATED;
            if (count <= 0)
                return DICT_HEADER_BAD_COUNT;
            // The table must lie inside the extra field, and every chunk must fit the inflate buffer.
            if (chunkLength <= 0 || chunkLength > DICT_INFLATE_BUFFER || 10 + 2 * count > xlen)
                return DICT_HEADER_BAD_CHUNK_TABLE;
            // The count is bounded by the field (at most 32762 entries), so
            // a failure here is the machine's, not the file's.
            chunks = static_cast<int *>(allocate(sizeof(int) * static_cast<size_t>(count)));
            offsets = static_cast<unsigned long *>(allocate(sizeof(unsigned long) * static_cast<size_t>(count)));
            if (chunks == nullptr || offsets == nullptr) {
                free_tables();
                return DICT_NO_MEMORY;
            }
            for (int i = 0; i < count; ++i) {
                if (!read_u16(fp, chunks[i])) {
                    free_tables();
                    return DICT_HEADER_TRUNCATED;
                }
            }
            chunkCount = count;
            type = DICT_DICTZIP;
        }
        // Further subfields after the table, or a field of another kind, are skipped whole.
        if (static_cast<unsigned long>(header + 1) > fileSize || std::fseek(fp, header + 1, SEEK_SET) != 0) {
            free_tables();
            return DICT_HEADER_TRUNCATED;
        }
    }

    long fieldLength;
    if (flags & kFNAME) {
        if (!read_zstring(fp, origFilename, fieldLength)) {
            free_tables();
            return DICT_HEADER_TRUNCATED;
        }
        // The +1 accounts for the terminating NUL, which read_zstring consumes but does not count.
        header += fieldLength + 1;
    }
    if (flags & kFCOMMENT) {
        if (!read_zstring(fp, comment, fieldLength)) {
            free_tables();
            return DICT_HEADER_TRUNCATED;
        }
        header += fieldLength + 1;
    }
    if (flags & kFHCRC) {
        unsigned char skip[2];
        if (!read_bytes(fp, skip, 2)) {
            free_tables();
            return DICT_HEADER_TRUNCATED;
        }
        header += 2;
    }

    // The data begins after the header and the 8-byte trailer follows it.
    if (static_cast<unsigned long>(header) + 1 + 8 > fileSize || header > INT_MAX - 1) {
        free_tables();
        return DICT_HEADER_TRUNCATED;
    }
    headerLength = static_cast<int>(header);

    unsigned char trailer[8];
    if (std::fseek(fp, -8, SEEK_END) != 0 || !read_bytes(fp, trailer, sizeof trailer)) {
        free_tables();
        return DICT_HEADER_TRUNCATED;
    }
    crc = le32(trailer);
    length = le32(trailer + 4);
    // After reading the trailer the position is the file's end, so this is the file length as seen
    // now; fileSize is the fallback if ftell fails.
    const long position = std::ftell(fp);
    compressedLength = position < 0 ? fileSize : static_cast<unsigned long>(position);

    if (type == DICT_DICTZIP) {
        // Chunk offsets are running sums from the first data byte. With headerLength 31 and chunks
        // {100, 80} the offsets are 32 and 132, the data ends at 212, and the file must be at
        // least 220 bytes.
        unsigned long offset = static_cast<unsigned long>(headerLength) + 1;
        for (int i = 0; i < chunkCount; ++i) {
            offsets[i] = offset;
            offset += static_cast<unsigned long>(chunks[i]);
        }
        if (offset > compressedLength - 8) {
            free_tables();
            return DICT_HEADER_BAD_CHUNK_TABLE;
        }
    }
    return DICT_HEADER_OK;
}

bool dictData::open(const std::string &fname, int computeCRC)
{
    // Drops any file held before; error defaults to CANNOT_OPEN so each early return below reports
    // it.
    close();
    initialized = 0;
    error = DICT_HEADER_CANNOT_OPEN;

    if (!g_file_test(fname.c_str(), GFileTest(G_FILE_TEST_EXISTS | G_FILE_TEST_IS_REGULAR)))
        return false;
    error = read_header(fname, computeCRC);
    if (error != DICT_HEADER_OK) {
        free_tables();
        return false;
    }
    error = DICT_HEADER_CANNOT_OPEN;

    int fd = ::open(fname.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        free_tables();
        return false;
    }
    struct stat st;
    // The descriptor serves only to measure the size handed to MapFile, which checks that size
    // again against its own descriptor.
    const bool measured = fstat(fd, &st) == 0;
    ::close(fd);
    if (!measured || !mapfile.open(fname.c_str(), static_cast<unsigned long>(st.st_size))) {
        free_tables();
        return false;
    }
    size = mapfile.size;
    start = mapfile.begin();
    end = start + size;

    // The file may have changed since its header was read; what was measured
    // then must still hold for the bytes mapped now.
    const bool consistent = type == DICT_TEXT ? length == size : compressedLength == size;
    if (!consistent) {
        close();
        return false;
    }

    for (dictCache &entry : cache)
        entry = dictCache{-1, nullptr, -1, 0};
    error = DICT_HEADER_OK;
    return true;
}

void dictData::close()
{
    free_tables();
    if (initialized)
        inflateEnd(&zStream);
    initialized = 0;
    for (dictCache &entry : cache) {
        release(entry.inBuffer);
        entry = dictCache{-1, nullptr, -1, 0};
    }
    mapfile.close();
    start = end = nullptr;
    size = 0;
}

bool dictData::inflate_chunk(dictCache &entry, int chunk)
{
    // The entry is marked empty first, so any failing return leaves it holding nothing, and read's
    // lookup never matches a half-inflated chunk.
    entry.chunk = -1;
    entry.count = 0;
    if (entry.inBuffer == nullptr) {
        entry.inBuffer = static_cast<char *>(allocate(DICT_INFLATE_BUFFER));
        if (entry.inBuffer == nullptr) {
            error = DICT_NO_MEMORY;
            return false;
        }
    }
    const unsigned long offset = offsets[chunk];
    const unsigned long compressed = static_cast<unsigned long>(chunks[chunk]);
    // The chunk must lie inside the mapping; comparing against size - offset avoids overflow in
    // offset + compressed.
    if (offset > size || compressed > size - offset)
        return false;

    // Every chunk starts after a full flush, so it inflates on its own; starting
    // from a clean stream keeps one bad chunk (or the stream's end in the last
    // chunk) from spoiling the chunks read after it.
    if (inflateReset(&zStream) != Z_OK)
        return false;
    zStream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(start + offset));  // inflate only reads it
    zStream.avail_in = static_cast<uInt>(compressed);
    zStream.next_out = reinterpret_cast<Bytef *>(entry.inBuffer);
    zStream.avail_out = DICT_INFLATE_BUFFER;
    int rc = inflate(&zStream, Z_PARTIAL_FLUSH);
    if (rc == Z_MEM_ERROR) {
        error = DICT_NO_MEMORY;  // the window is allocated on first use
        return false;
    }
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        return false;
    // Input left over means the output buffer filled before the chunk was consumed.
    if (zStream.avail_in != 0)
        return false;  // more text than the buffer holds
    const int produced = DICT_INFLATE_BUFFER - static_cast<int>(zStream.avail_out);
    if (zStream.avail_out == 0 && rc == Z_OK) {
        // A full buffer may hide pending output: that chunk is too long.
        Bytef probe;
        zStream.next_out = &probe;
        zStream.avail_out = 1;
        // Any byte written to the probe means the chunk inflates to more than the buffer holds.
        inflate(&zStream, Z_PARTIAL_FLUSH);
        if (zStream.avail_out == 0)
            return false;
    }
    // All but the last chunk hold exactly chunkLength bytes of text.
    if (chunk < chunkCount - 1 ? produced != chunkLength : produced > chunkLength)
        return false;
    entry.chunk = chunk;
    entry.count = produced;
    return true;
}

bool dictData::read(char *buffer, unsigned long start, unsigned long size)
{
    // The process-wide use counter that stamps cache entries. It wraps to 0
    // instead of overflowing; the only cost of a wrap is one poor eviction.
    static int counter = 0;

    // Every early false below reports DICT_READ_FAILED unless a branch sets DICT_NO_MEMORY.
    error = DICT_READ_FAILED;
    // Checked by subtraction so start + size cannot wrap: with length 100, start 90 and size 20,
    // 20 > 10 refuses the read.
    if (start > length || size > length - start)
        return false;
    if (size == 0) {
        error = DICT_HEADER_OK;
        return true;
    }

    if (type == DICT_TEXT) {
        // The mapping must also cover the range, since length was measured before the file was
        // mapped.
        if (start > this->size || size > this->size - start)
            return false;
        std::memcpy(buffer, this->start + start, size);
        error = DICT_HEADER_OK;
        return true;
    }
    if (type != DICT_DICTZIP)
        return false;

    // The stream is set up lazily on the first dictzip read; the negative window size makes zlib
    // expect raw deflate data with no wrapper, as each chunk is.
    if (!initialized) {
        std::memset(&zStream, 0, sizeof zStream);
        zStream.zalloc = zlib_alloc;
        zStream.zfree = zlib_free;
        zStream.opaque = Z_NULL;
        zStream.next_in = Z_NULL;
        zStream.avail_in = 0;
        zStream.next_out = Z_NULL;
        zStream.avail_out = 0;
        const int rc = inflateInit2(&zStream, -15);
        if (rc != Z_OK) {
            error = rc == Z_MEM_ERROR ? DICT_NO_MEMORY : DICT_READ_FAILED;
            return false;
        }
        initialized = 1;
    }

    const unsigned long chunkLen = static_cast<unsigned long>(chunkLength);
    // With chunkLength 4000, start 10000 and size 5000: chunks 2 and 3, bytes 2000..4000 of chunk
    // 2 and 0..3000 of chunk 3, 5000 in all.
    const unsigned long firstChunk = start / chunkLen;
    const unsigned long firstOffset = start % chunkLen;
    const unsigned long lastChunk = (start + size) / chunkLen;
    const unsigned long lastOffset = (start + size) % chunkLen;

    char *out = buffer;
    for (unsigned long i = firstChunk; i <= lastChunk; ++i) {
        // A range ending on a chunk boundary needs nothing of the chunk after it.
        if (i == lastChunk && lastOffset == 0)
            break;
        // A range inside length but past the table means the table does not cover the text.
        if (i >= static_cast<unsigned long>(chunkCount))
            return false;
        const int chunk = static_cast<int>(i);

        counter = counter == INT_MAX ? 0 : counter + 1;
        dictCache *entry = nullptr;
        // A chunk already in the cache is reused without inflating it again.
        for (dictCache &candidate : cache) {
            if (candidate.chunk == chunk) {
                entry = &candidate;
                break;
            }
        }
        if (entry != nullptr) {
            entry->stamp = counter;
        } else {
            // Otherwise the entry with the oldest stamp is evicted and refilled.
            entry = &cache[0];
            for (dictCache &candidate : cache)
                if (candidate.stamp < entry->stamp)
                    entry = &candidate;
            entry->stamp = counter;
            if (!inflate_chunk(*entry, chunk))
                return false;
        }

        const unsigned long from = i == firstChunk ? firstOffset : 0;
        const unsigned long to = i == lastChunk ? lastOffset : chunkLen;
        // Guards the short last chunk: a range reaching past what it inflated to is refused.
        if (to > static_cast<unsigned long>(entry->count))
            return false;
        std::memcpy(out, entry->inBuffer + from, to - from);
        out += to - from;
    }
    error = DICT_HEADER_OK;
    return true;
}
