#include "fileio/cOpenRequests.h"
#include "document/cDocument.h"

bool cOpenRequests::DocumentFree() const
{
    return document && !document->IsBusy() && !document->IsOpening();
}

bool cOpenRequests::Run(const std::function<void()>& afterEach)
{
    // A request run from inside another one's event-loop turn waits for the outer run.
    if (running)
        return HasPending();
    running = true;
    while (!pending.empty() && DocumentFree()) {
        wxString item = pending.front();
        pending.pop_front();
        if (item == "/I")
            document->OpenOrImport(false, false);
        else if (item != "N")
            document->OpenFile(item);
        if (afterEach)
            afterEach();
    }
    running = false;
    return HasPending();
}
