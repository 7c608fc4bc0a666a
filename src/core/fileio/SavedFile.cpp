/*
 * Answers questions about a save target straight from the file system and keeps nothing between
 * calls. ChangedSince sets a stamp its caller kept against a fresh one from StampOf, which reads
 * the whole file, so the cost grows with the file's size. The mode test uses stat and so looks
 * through links, while FileBehindLinks uses lstat to walk them one hop at a time.
 */
#include "fileio/SavedFile.h"

#include <wx/filename.h>

#include <cstdio>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvane {

bool ReadOnlyFile(const wxString& path)
{
    struct stat st;
    if (stat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // One class of bits decides: for the owner, mode 0464 is read-only although the group may
    // write.
    const mode_t bit = st.st_uid == geteuid() ? S_IWUSR : st.st_gid == getegid() ? S_IWGRP : S_IWOTH;
    return (st.st_mode & bit) == 0;
}

FileStamp StampOf(const wxString& path)
{
    FileStamp s;
    FILE* f = fopen(path.fn_str(), "rb");
    if (!f)
        return s;
    // FNV-1a over every byte: any change of what the file holds changes it.
    uint64_t h = 14695981039346656037ull;
    uint64_t length = 0;
    std::vector<unsigned char> buf(1 << 16);
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            h ^= buf[i];
            h *= 1099511628211ull;
        }
        length += n;
    }
    const bool ok = !ferror(f);
    fclose(f);
    if (!ok)
        return s;
    // Set only after a read without error, so the hash of a partly read file is not taken for its
    // content.
    s.known = true;
    s.length = length;
    s.hash = h;
    return s;
}

bool ChangedSince(const FileStamp& stamp, const wxString& path)
{
    if (!stamp.known || !wxFileExists(path))
        return false;
    const FileStamp now = StampOf(path);
    return !now.known || now.length != stamp.length || now.hash != stamp.hash;
}

wxString FileBehindLinks(const wxString& path)
{
    wxString at = path;
    // As the system does, a chain of links ends after 40 of them.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(at.fn_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        char target[PATH_MAX];
        const ssize_t n = readlink(at.fn_str(), target, sizeof target - 1);
        if (n <= 0)
            return at;
        target[n] = '\0';
        wxString next = wxString(target, wxConvFile);
        // A relative target counts from the link's own folder: /a/b/link naming ../c gives
        // /a/b/../c.
        if (!next.StartsWith("/"))
            next = wxFileName(at).GetPath() + "/" + next;
        at = next;
    }
    return at;
}

}  // namespace orvane
