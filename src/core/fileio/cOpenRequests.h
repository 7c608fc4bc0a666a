// Open-document requests that arrive from outside (a second start of the program, the system, the
// plug-in). A request may arrive while a reader or the writer yields to the event loop for its
// progress dialog, or while the question about unsaved changes or the save dialog stands; it then
// waits here and runs once the document is free, so two drawings never mix and a save writes the
// drawing it was asked to write.
#pragma once
#include <wx/string.h>

#include <deque>
#include <functional>

class cDocument;

// Why the file at this path cannot be opened for reading; empty when it can.
wxString CannotOpenReason(const wxString& path);
// What the user is told about such a file: its name and the reason.
wxString CannotOpenMessage(const wxString& path, const wxString& reason);
// A recent-file entry chosen: opened as any file. One that cannot be opened is named with the
// reason, and one that is no longer there (moved or deleted) leaves the recent files. The result
// is OpenFile's.
int OpenRecentFile(cDocument& document, const wxString& path);

class cOpenRequests {
public:
    explicit cOpenRequests(cDocument* doc) : document(doc) {}

    // "N" asks for nothing but the window, "/I" for the newest file of the import folder, anything
    // else is a file path.
    void Add(const wxString& item) { pending.push_back(item); }
    // Runs the waiting requests in order while the document is neither busy, opening, saving nor in
    // a procedure with the cutter;
    // `afterEach` runs after every request (the frame comes to the front). A file that cannot be
    // opened is named to the user with the reason, and the drawing stays. True when requests are
    // left for later.
    bool Run(const std::function<void()>& afterEach = nullptr);
    bool HasPending() const { return !pending.empty(); }

private:
    bool DocumentFree() const;

    cDocument* document;
    std::deque<wxString> pending;
    bool running = false;
};
