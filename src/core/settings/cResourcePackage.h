// A zip package of the program's resources ("res.pkg", "drivers.pkg"): read whole once per
// process and kept while its file stays the same, so that every store that opens it finds its
// members in memory. Members are stored or deflated; anything else in the package (encrypted or
// otherwise unreadable members, a damaged directory) is simply not there.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cResourcePackage {
public:
    struct Member {
        wxString name;             // as stored, folders separated by "/"
        uint16_t method = 0;       // 0 stored, 8 deflated
        uint32_t crc = 0;
        uint32_t packedSize = 0;
        uint32_t size = 0;
        std::size_t dataOffset = 0;
    };

    // The package at path, read once; null when the file cannot be read.
    static std::shared_ptr<const cResourcePackage> Open(const wxString& path);

    // Reads the directory of a package held in memory.
    explicit cResourcePackage(std::string bytes);

    const std::vector<Member>& Members() const { return members; }
    // The member of that name, or null.
    const Member* Find(const wxString& name) const;
    // The member's bytes; false when they cannot be unpacked or do not check out.
    bool Extract(const Member& member, std::string* out) const;

    // Members are at most this large unpacked.
    static constexpr uint32_t kMaxMemberSize = 64u << 20;

private:
    std::string data;
    std::vector<Member> members;
};
