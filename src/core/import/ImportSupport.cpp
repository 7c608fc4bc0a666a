#include "import/ImportSupport.h"

#include "document/cDocument.h"

#include <wx/ffile.h>
#include <wx/log.h>

#if __has_include("fileio/cProgress.h")
#include "fileio/cProgress.h"
#define ORVANE_HAVE_PROGRESS 1
#else
// Until the progress reporter is part of the model, readers report to nobody.
class cProgress {};
#define ORVANE_HAVE_PROGRESS 0
#endif

bool ReadWholeFile(const wxString& path, std::string* bytes)
{
    bytes->clear();
    wxFFile f;
    {
        wxLogNull quiet;
        if (!f.Open(path, "rb"))
            return false;
    }
    char chunk[65536];
    for (;;) {
        size_t n = f.Read(chunk, sizeof chunk);
        bytes->append(chunk, n);
        if (f.Error())
            return false;
        if (n < sizeof chunk)
            return true;
    }
}

void ReportUnreadable(cDocument* doc, const wxString& path)
{
    if (doc && doc->GetMainFrame())
        doc->GetMainFrame()->ShowMessageText("The file could not be read:\n" + path, "Message");
}

ImportProgress::ImportProgress(cDocument* doc)
#if ORVANE_HAVE_PROGRESS
    : progress(new cProgress(doc))
#endif
{
    (void)doc;
}

ImportProgress::~ImportProgress() = default;

void ImportProgress::Start(const wxString& title, uint64_t total)
{
    int32_t maximum = total > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(total);
    step = total / 500 + 1;
    last = 0;
    started = true;
#if ORVANE_HAVE_PROGRESS
    progress->Start(title, wxString(), maximum);
#else
    (void)title;
    (void)maximum;
#endif
}

void ImportProgress::Update(uint64_t position)
{
    if (!started || position - last < step)
        return;
    last = position;
#if ORVANE_HAVE_PROGRESS
    progress->Update(position > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(position));
#endif
}

void ImportProgress::End()
{
    if (!started)
        return;
    started = false;
#if ORVANE_HAVE_PROGRESS
    progress->End();
#endif
}
