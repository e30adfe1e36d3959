// Random access to the article data of a dictionary stored as a plain file or
// as a dictzip file (gzip whose deflate stream is fully flushed every
// chunkLength bytes of text, with a table of compressed chunk sizes in the
// "RA" extra subfield). Only the chunks a read covers are inflated; the five
// chunks used last are kept.
#ifndef LEXON_DICT_DATA_READER_H
#define LEXON_DICT_DATA_READER_H

#include "app/mapfile/mapfile.h"

#include <zlib.h>

#include <ctime>
#include <string>

#define DICT_CACHE_SIZE 5
// Room for one inflated chunk; a header asking for longer chunks is refused.
#define DICT_INFLATE_BUFFER 58315

enum {
    DICT_UNKNOWN = 0,
    DICT_TEXT = 1,     // plain file, read straight from the mapping
    DICT_GZIP = 2,     // gzip without a chunk table: not readable at random
    DICT_DICTZIP = 3,  // gzip with a chunk table
};

// read_header results, and what open and read report in dictData::error.
enum {
    DICT_HEADER_OK = 0,
    DICT_HEADER_CANNOT_OPEN = 1,      // missing, unreadable or not a regular file; or it cannot be mapped
    DICT_HEADER_TRUNCATED = 2,        // the file ends inside the header or trailer
    DICT_HEADER_BAD_CHUNK_TABLE = 3,  // chunk length 0 or too long, table outside its field or the file
    DICT_NO_MEMORY = 4,               // the chunk table, an inflate buffer or the inflate stream could not be allocated
    DICT_HEADER_BAD_COUNT = 5,        // chunk count not positive
    DICT_READ_FAILED = 6,             // read: a range past the text, gzip without a chunk table, or a damaged chunk
};

// Where the reader gets its memory (the chunk table, the inflate buffers and
// the inflate stream's state): malloc and free unless replaced, for example
// by a test allocator that fails on demand. Memory from alloc goes back
// through release. Replace them only while no reader holds memory; nulls put
// malloc and free back.
typedef void *(*dict_alloc_func)(size_t size);
typedef void (*dict_free_func)(void *p);
void dict_set_allocator(dict_alloc_func alloc, dict_free_func release);

struct dictCache {
    int chunk;       // chunk held, -1 for none
    char *inBuffer;  // DICT_INFLATE_BUFFER bytes, allocated on first use and kept
    int stamp;       // last use, from the process-wide counter
    int count;       // bytes inflated
};

struct dictData {
    dictData();
    ~dictData();
    dictData(const dictData &) = delete;
    dictData &operator=(const dictData &) = delete;

    // Reads the header and maps the file. False when the file is missing, is
    // not a regular file, its header or chunk table is damaged (see
    // read_header), memory runs out, or it cannot be opened, measured or
    // mapped; error tells which.
    bool open(const std::string &fname, int computeCRC);
    void close();
    // Copies size bytes of text from offset start into buffer. False, with the
    // buffer's content unspecified, when the range runs past the text, the
    // file is gzip without a chunk table, or a chunk the range needs is
    // damaged (does not inflate, or inflates to the wrong size), or memory
    // runs out; error is then DICT_READ_FAILED or DICT_NO_MEMORY. A damaged
    // chunk spoils no later read of sound chunks.
    bool read(char *buffer, unsigned long start, unsigned long size);
    // DICT_HEADER_OK, one of the DICT_HEADER_* failures, or DICT_NO_MEMORY
    // when the chunk table cannot be allocated.
    int read_header(const std::string &fname, int computeCRC);

    const char *start;
    const char *end;
    unsigned long size;

    int type;
    z_stream zStream;
    int initialized;

    int headerLength;
    int method;
    int flags;
    time_t mtime;
    int extraFlags;
    int os;
    int version;
    int chunkLength;
    int chunkCount;
    int *chunks;
    unsigned long *offsets;
    std::string origFilename;
    std::string comment;
    unsigned long crc;
    unsigned long length;
    unsigned long compressedLength;
    dictCache cache[DICT_CACHE_SIZE];
    MapFile mapfile;
    int error;  // of the last open or read: DICT_HEADER_OK (0) after success

private:
    bool inflate_chunk(dictCache &entry, int chunk);
    void free_tables();
};

#endif
