// Reading a whole input file into memory, shared by every reader of drawings.
#pragma once

#include <sys/stat.h>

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
        out->resize(std::size_t(st.st_size));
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
