/*
 * Reads zip packages whole into memory and unpacks single members from there. Open compares the
 * file's stamp with the cached one and, when they differ, reads the bytes and builds a new
 * package; the constructor walks the zip directory once and keeps only members whose data lies
 * inside the file. Extract relies on those checks, so it must be given a member of the same
 * package. One mutex guards the cache, and a package does not change once built, so a caller may
 * keep its pointer after the cache has moved on.
 */
#include "settings/cResourcePackage.h"

#include "fileio/FileBytes.h"

#include <zlib.h>

#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace {

// Zip numbers are little-endian: the bytes 34 12 give 0x1234. The caller must know that both bytes
// lie inside the data.
uint16_t U16(const std::string& d, std::size_t at)
{
    return uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}

uint32_t U32(const std::string& d, std::size_t at)
{
    return uint32_t(U16(d, at)) | (uint32_t(U16(d, at + 2)) << 16);
}

constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndSize = 22, kEntrySize = 46, kLocalSize = 30;

// The file a cached package came from: a package written anew is read anew.
struct FileStamp {
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtime;
    bool operator==(const FileStamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

struct Cached {
    FileStamp stamp;
    std::shared_ptr<const cResourcePackage> package;
};

// A member's name as stored: UTF-8, or else ISO 8859-1. Names of plain ASCII (all of the
// program's own) are the same either way and are widened as they are.
wxString MemberName(const std::string& raw)
{
    std::wstring wide(raw.size(), L'\0');
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == 0 || c >= 128) {
            // FromUTF8 gives an empty string for bytes that are not UTF-8, which is the sign to
            // fall back to ISO 8859-1.
            wxString name = wxString::FromUTF8(raw.data(), raw.size());
            if (name.empty() && !raw.empty())
                name = wxString(raw.data(), wxConvISO8859_1, raw.size());
            return name;
        }
        wide[i] = wchar_t(c);
    }
    return wxString(wide);
}

}  // namespace

std::shared_ptr<const cResourcePackage> cResourcePackage::Open(const wxString& path)
{
    static std::mutex mutex;
    static std::map<std::string, Cached> cache;
    const std::string file(path.fn_str());
    struct stat st;
    if (file.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    // Taken before the read: if the file is replaced in between, the older stamp is kept and the
    // next call reads it again.
    const FileStamp stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(file);
    if (it != cache.end() && it->second.stamp == stamp)
        return it->second.package;
    std::string bytes;
    if (!orvane::ReadRegularFile(file.c_str(), &bytes, uint64_t(1) << 30))
        return nullptr;
    auto package = std::make_shared<const cResourcePackage>(std::move(bytes));
    cache[file] = {stamp, package};
    return package;
}

cResourcePackage::cResourcePackage(std::string bytes) : data(std::move(bytes))
{
    const std::size_t n = data.size();
    if (n < kEndSize)
        return;
    // The end record is the last thing in the file, behind at most a 64 KB comment.
    std::size_t end = std::string::npos;
    const std::size_t lowest = n > kEndSize + 65535 ? n - kEndSize - 65535 : 0;
    // Backwards from n - 22, the last place a record fits, down to and including lowest; the
    // decrement in the condition lets the loop end at 0 without wrapping.
    for (std::size_t at = n - kEndSize + 1; at-- > lowest;)
        if (U32(data, at) == kEndOfDirectory) {
            end = at;
            break;
        }
    if (end == std::string::npos)
        return;
    const std::size_t count = U16(data, end + 10);
    std::size_t at = U32(data, end + 16);
    members.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (at > n || n - at < kEntrySize || U32(data, at) != kDirectoryEntry)
            return;
        const uint16_t flags = U16(data, at + 8);
        Member m;
        m.method = U16(data, at + 10);
        m.crc = U32(data, at + 16);
        m.packedSize = U32(data, at + 20);
        m.size = U32(data, at + 24);
        const std::size_t nameLength = U16(data, at + 28);
        const std::size_t extra = U16(data, at + 30), comment = U16(data, at + 32);
        const std::size_t local = U32(data, at + 42);
        if (n - at - kEntrySize < nameLength)
            return;
        const std::string raw = data.substr(at + kEntrySize, nameLength);
        // Moved on before a member can be skipped, so that each continue goes to the next entry;
        // the test at the top of the loop catches a position beyond the file.
        at += kEntrySize + nameLength + extra + comment;
        m.name = MemberName(raw);
        // Folders, encrypted members and members that do not fit the file are left out.
        if (raw.empty() || raw.back() == '/' || (flags & 1) != 0 || (m.method != 0 && m.method != 8) ||
            m.size > kMaxMemberSize)
            continue;
        if (local > n || n - local < kLocalSize || U32(data, local) != kLocalHeader)
            continue;
        // The local header has its own name and extra lengths, which may differ from the
        // directory's.
        const std::size_t offset = local + kLocalSize + U16(data, local + 26) + U16(data, local + 28);
        if (offset > n || n - offset < m.packedSize)
            continue;
        m.dataOffset = offset;
        members.push_back(std::move(m));
    }
}

const cResourcePackage::Member* cResourcePackage::Find(const wxString& name) const
{
    for (const Member& m : members)
        if (m.name == name)
            return &m;
    return nullptr;
}

bool cResourcePackage::Extract(const Member& m, std::string* out) const
{
    out->assign(m.size, '\0');
    if (m.size == 0)
        return m.crc == 0;
    if (m.method == 0) {
        // Only packedSize bytes were checked to lie inside the file, so the copy needs both sizes
        // equal.
        if (m.packedSize != m.size)
            return false;
        std::memcpy(&(*out)[0], data.data() + m.dataOffset, m.size);
    } else {
        z_stream z = {};
        // Negative window bits mean raw deflate data, as zip members carry no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + m.dataOffset));
        z.avail_in = m.packedSize;
        z.next_out = reinterpret_cast<Bytef*>(&(*out)[0]);
        z.avail_out = m.size;
        const int rc = inflate(&z, Z_FINISH);
        // The buffer is exactly the size the directory names: a longer stream does not reach its
        // end, and a shorter one fails the total.
        const bool whole = rc == Z_STREAM_END && z.total_out == m.size;
        inflateEnd(&z);
        if (!whole)
            return false;
    }
    return crc32(0, reinterpret_cast<const Bytef*>(out->data()), uInt(out->size())) == m.crc;
}
