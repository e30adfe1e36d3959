// Our stand-in for the application's read-only whole-file mapping.
#ifndef LEXON_MAPFILE_H
#define LEXON_MAPFILE_H

class MapFile
{
public:
    MapFile() = default;
    ~MapFile();
    MapFile(const MapFile &) = delete;
    MapFile &operator=(const MapFile &) = delete;

    // Maps the whole of file_name read-only. Fails (and maps nothing) when the
    // file cannot be opened, is not file_size bytes long now, or cannot be
    // mapped. An empty file maps to an empty range.
    bool open(const char *file_name, unsigned long file_size);
    void close();
    char *begin() { return data; }

    int mmap_fd = -1;
    char *data = nullptr;
    unsigned long size = 0;
};

#endif
