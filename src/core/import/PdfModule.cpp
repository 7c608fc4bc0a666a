#include "import/PdfModule.h"
#include "platform/Paths.h"

#include <wx/filename.h>

#include "PdfStamp.h"

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The module's exports (PdfModuleEntry.cpp): a new reader for a document, and the stamp of the
// headers the module was built from.
using Entry = cPdfModuleReader* (*)(cDocument*);
using Stamp = const char* (*)();
const char kEntry[] = "OrvaneNewPdfPageReader";
const char kStamp[] = "OrvanePdfModuleStamp";

struct Module {
    Entry entry = nullptr;
    wxString why;
};

// Why the file cannot be a whole module for this machine: the loader maps its segments from the
// file, and one that ends early ends the program the moment the loader or the reader touches the
// missing part. Empty when every header and segment the file names lies inside it.
wxString NotWhole(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    const int fd = open(name.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "it cannot be read";
    struct stat st;
    Elf64_Ehdr header;
    const bool read = fstat(fd, &st) == 0 && pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header);
    wxString why;
    const uint64_t size = read ? uint64_t(st.st_size) : 0;
    auto inside = [size](uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; };
    if (!read || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        why = "it is not a program library";
    else if (header.e_phentsize != sizeof(Elf64_Phdr) ||
             !inside(header.e_phoff, uint64_t(header.e_phnum) * header.e_phentsize) ||
             !inside(header.e_shoff, uint64_t(header.e_shnum) * header.e_shentsize))
        why = "it is not whole";
    for (uint16_t i = 0; why.empty() && i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (pread(fd, &segment, sizeof segment, off_t(header.e_phoff + uint64_t(i) * sizeof segment)) !=
                ssize_t(sizeof segment) ||
            !inside(segment.p_offset, segment.p_filesz))
            why = "it is not whole";
    }
    close(fd);
    return why;
}

wxString Refusal(const wxString& shown, const wxString& why)
{
    return "PDF pages cannot be read: the PDF reader of Orvane (" + shown + ") " + why + ".\n\nInstall Orvane again.";
}

Module Load()
{
    Module m;
    // Installed, or in the build tree's bin/: <prefix>/lib/orvane. The build tree's other programs
    // have lib/orvane beside them.
    const wxString folder = wxFileName(orvane::ExecutablePath()).GetPath();
    wxString path = folder + "/../lib/orvane/" ORVANE_PDF_MODULE_FILE;
    if (!wxFileExists(path) && wxFileExists(folder + "/lib/orvane/" ORVANE_PDF_MODULE_FILE))
        path = folder + "/lib/orvane/" ORVANE_PDF_MODULE_FILE;
    wxFileName shown(path);
    shown.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    if (!wxFileExists(path)) {
        m.why = "PDF pages cannot be read: the PDF reader of Orvane is missing (" + shown.GetFullPath() +
                ").\n\nInstall Orvane again.";
        return m;
    }
    // A module that is cut short or of another build is refused as a missing one is: loading it
    // would end the program, and with it the user's drawing.
    const wxString broken = NotWhole(path);
    if (!broken.empty()) {
        m.why = Refusal(shown.GetFullPath(), "does not load: " + broken);
        return m;
    }
    // Loaded once and kept: the readers it makes run its code until the program ends.
    void* handle = dlopen(path.fn_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        m.why = Refusal(shown.GetFullPath(), "does not load" + (error ? ": " + wxString::FromUTF8(error) : wxString()));
        return m;
    }
    const Stamp stamp = reinterpret_cast<Stamp>(dlsym(handle, kStamp));
    if (!stamp || std::strcmp(stamp(), ORVANE_PDF_STAMP) != 0) {
        m.why = Refusal(shown.GetFullPath(), "does not load: it belongs to another version of Orvane");
        return m;
    }
    m.entry = reinterpret_cast<Entry>(dlsym(handle, kEntry));
    if (!m.entry)
        m.why = Refusal(shown.GetFullPath(), "does not load: it has no page reader");
    return m;
}

}  // namespace

std::unique_ptr<cPdfModuleReader> NewPdfPageReader(cDocument* document, wxString* why)
{
    static const Module module = Load();
    if (!module.entry) {
        if (why)
            *why = module.why;
        return nullptr;
    }
    return std::unique_ptr<cPdfModuleReader>(module.entry(document));
}
