#include "app/mapfile/mapfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// begin() of an empty file still points somewhere valid, so start == end holds.
char empty_mapping[1];
}

MapFile::~MapFile()
{
    close();
}

bool MapFile::open(const char *file_name, unsigned long file_size)
{
    close();
    if (file_name == nullptr)
        return false;
    mmap_fd = ::open(file_name, O_RDONLY | O_CLOEXEC);
    if (mmap_fd < 0)
        return false;
    // A size that no longer matches would map pages past the end of the file,
    // and touching those kills the process.
    struct stat st;
    if (fstat(mmap_fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long>(st.st_size) != file_size) {
        ::close(mmap_fd);
        mmap_fd = -1;
        return false;
    }
    if (file_size == 0) {
        data = empty_mapping;
        size = 0;
        return true;
    }
    void *p = mmap(nullptr, file_size, PROT_READ, MAP_SHARED, mmap_fd, 0);
    if (p == MAP_FAILED) {
        ::close(mmap_fd);
        mmap_fd = -1;
        data = nullptr;
        return false;
    }
    data = static_cast<char *>(p);
    size = file_size;
    return true;
}

void MapFile::close()
{
    if (data != nullptr && data != empty_mapping)
        munmap(data, size);
    data = nullptr;
    size = 0;
    if (mmap_fd >= 0)
        ::close(mmap_fd);
    mmap_fd = -1;
}
