/*
 * Opens files on request, after a probe that turns a failure into a sentence for the user. Both
 * routes, a recent entry and the waiting queue, ask CannotOpenReason first, and only an empty
 * answer lets OpenFile run. Run takes requests from the front while DocumentFree holds and leaves
 * the rest queued, so it has to be called again once the document is free.
 */
#include "fileio/cOpenRequests.h"
#include "document/cDocument.h"

#include <wx/filefn.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

wxString CannotOpenReason(const wxString& path)
{
    if (path.empty())
        return "No file was named.";
    wxCharBuffer name = path.fn_str();
    struct stat st;
    if (!name.data() || stat(name.data(), &st) != 0)
        return wxString(std::strerror(name.data() ? errno : EINVAL)) + ".";
    if (S_ISDIR(st.st_mode))
        return "It is a folder, not a file.";
    // O_NONBLOCK keeps the probe from hanging on a named pipe that has no writer. Only the outcome
    // matters, so the descriptor is closed at once.
    int fd = open(name.data(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return wxString(std::strerror(errno)) + ".";
    close(fd);
    if (!S_ISREG(st.st_mode))
        return "It is not a regular file.";
    return wxString();
}

wxString CannotOpenMessage(const wxString& path, const wxString& reason)
{
    return "The file cannot be opened:\n" + path + "\n\n" + reason;
}

int OpenRecentFile(cDocument& document, const wxString& path)
{
    const wxString reason = CannotOpenReason(path);
    if (reason.empty())
        return document.OpenFile(path);
    wxString text = CannotOpenMessage(path, reason);
    cMainFrameLink* frame = document.GetMainFrame();
    if (!wxFileExists(path)) {
        // The entry would lead nowhere again: the others move up in their order.
        wxString* recent = document.recFile;
        // Closes the gap in place: to never passes from, so no entry is overwritten before it is
        // read. With A, B, C, D, E and B gone, the list becomes A, C, D, E and one empty entry.
        int to = 0;
        for (int from = 0; from < 5; ++from)
            if (recent[from] != path)
                recent[to++] = recent[from];
        for (; to < 5; ++to)
            recent[to].clear();
        document.RecentFilesChanged();
        text += "\n\nIt is taken off the recent files.";
    }
    if (frame)
        frame->ShowMessageText(text, "Orvane");
    return 0;
}

bool cOpenRequests::DocumentFree() const
{
    return document && !document->IsBusy() && !document->IsOpening() && !document->IsSaving() &&
           !document->InProcedure();
}

bool cOpenRequests::Run(const std::function<void()>& afterEach)
{
    // A request run from inside another one's event-loop turn waits for the outer run.
    if (running)
        return HasPending();
    running = true;
    while (!pending.empty() && DocumentFree()) {
        // Copied and removed before it runs, so the queue holds only requests still to be tried,
        // even if more are added meanwhile.
        wxString item = pending.front();
        pending.pop_front();
        if (item == "/I") {
            document->OpenOrImport(false, false);
        } else if (item != "N") {
            wxString reason = CannotOpenReason(item);
            if (reason.empty())
                document->OpenFile(item);
            else if (cMainFrameLink* frame = document->GetMainFrame())
                frame->ShowMessageText(CannotOpenMessage(item, reason), "Orvane");
        }
        if (afterEach)
            afterEach();
    }
    running = false;
    // Every file waiting has been tried: changes given up for them are asked about again.
    if (pending.empty() && document)
        document->KeepEdits();
    return HasPending();
}
