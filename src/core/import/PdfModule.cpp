#include "import/PdfModule.h"
#include "platform/Paths.h"

#include <wx/filename.h>

#include <dlfcn.h>

namespace {

// The module's one export (PdfModuleEntry.cpp): a new reader for a document.
using Entry = cPdfModuleReader* (*)(cDocument*);
const char kEntry[] = "OrvaneNewPdfPageReader";

struct Module {
    Entry entry = nullptr;
    wxString why;
};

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
    // Loaded once and kept: the readers it makes run its code until the program ends.
    void* handle = dlopen(path.fn_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        m.entry = reinterpret_cast<Entry>(dlsym(handle, kEntry));
    if (!m.entry) {
        const char* error = dlerror();
        m.why = "PDF pages cannot be read: the PDF reader of Orvane (" + shown.GetFullPath() + ") does not load" +
                (error ? ": " + wxString::FromUTF8(error) : wxString()) + ".\n\nInstall Orvane again.";
    }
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
