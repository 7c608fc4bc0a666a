#include "import/ImportSupport.h"

#include "document/cDocument.h"
#include "fileio/FileBytes.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include "fileio/cProgress.h"

bool ReadWholeFile(const wxString& path, std::string* bytes)
{
    return orvane::ReadRegularFile(static_cast<const char*>(path.fn_str()), bytes, kMaxImportBytes);
}

void ReportUnreadable(cDocument* doc, const wxString& path)
{
    if (doc && doc->GetMainFrame())
        doc->GetMainFrame()->ShowMessageText("The file could not be read:\n" + path, "Message");
}

ImportProgress::ImportProgress(cDocument* doc) : progress(new cProgress(doc)) {}

ImportProgress::~ImportProgress() = default;

void ImportProgress::Start(const wxString& title, uint64_t total)
{
    int32_t maximum = total > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(total);
    step = total / 500 + 1;
    last = 0;
    started = true;
    progress->Start(title, wxString(), maximum);
}

void ImportProgress::Update(uint64_t position)
{
    if (!started || position - last < step)
        return;
    last = position;
    progress->Update(position > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(position));
}

void ImportProgress::End()
{
    if (!started)
        return;
    started = false;
    progress->End();
}
