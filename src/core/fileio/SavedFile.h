// The file a drawing is saved to, as the file system has it: whether the user made it read-only,
// what it held when the program last read or wrote it, and the file a symbolic link names.
#pragma once
#include <wx/string.h>

#include <cstdint>

namespace orvane {

// A file its owner (or whoever the user is to it) may not write: one the user made read-only.
// Told by its mode, as the user set it: the folder may still let a save replace it.
bool ReadOnlyFile(const wxString& path);

// What a file held: its length and a hash of its bytes. Not known for a file that cannot be read.
struct FileStamp {
    bool known = false;
    uint64_t length = 0;
    uint64_t hash = 0;
};
FileStamp StampOf(const wxString& path);
// The file at path holds other bytes than it did when the stamp was taken (another program
// replaced or changed it since). A file that is gone, or a stamp not known, counts as unchanged.
bool ChangedSince(const FileStamp& stamp, const wxString& path);

// The file that writing to path replaces: a symbolic link is followed to the file it names (and a
// link to a link on), so that a save writes the file and leaves the link a link.
wxString FileBehindLinks(const wxString& path);

}  // namespace orvane
