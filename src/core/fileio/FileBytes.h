// Reading a whole input file into memory, shared by every reader of drawings.
#pragma once

#include <sys/stat.h>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

namespace orvane {

// Reads a whole regular file of at most maxBytes into *out (std::string or a vector of bytes).
// Pipes and devices are refused: opening one could wait for a writer that never comes.
template <class Buffer>
bool ReadRegularFile(const char* path, Buffer* out, uint64_t maxBytes)
{
    out->clear();
    struct stat st;
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > maxBytes)
        return false;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    try {
        const std::size_t size = std::size_t(st.st_size);
        out->reserve(size);
#if defined(MADV_POPULATE_WRITE)
        // A large file's buffer gets its pages in one call rather than a fault for each 4 KB.
        const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(out->data()) + page - 1) & ~(page - 1);
        const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(out->data()) + size) & ~(page - 1);
        if (to > from)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
        out->resize(size);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        return false;
    }
    std::size_t n = out->empty() ? 0 : std::fread(&(*out)[0], 1, out->size(), f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    out->resize(n);
    return !failed;
}

}
