// Small helpers shared by the plot-file and contour readers.
#pragma once

#include <wx/string.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class cDocument;
class cProgress;

// The largest plot or contour file read into memory.
constexpr uint64_t kMaxImportBytes = uint64_t(1) << 30;

// Reads a whole regular file as bytes; false when it cannot be opened or read, is a pipe or
// device, or is larger than kMaxImportBytes.
bool ReadWholeFile(const wxString& path, std::string* bytes);

// Tells the user that a drawing file could not be read; the current drawing stays.
void ReportUnreadable(cDocument* doc, const wxString& path);

// Progress of a reader that walks a file: positions go to the progress dialog only when they
// have moved on by a visible step, since every update runs the event loop.
class ImportProgress {
public:
    explicit ImportProgress(cDocument* doc);
    ~ImportProgress();
    void Start(const wxString& title, uint64_t total);
    void Update(uint64_t position);
    void End();

private:
    std::unique_ptr<cProgress> progress;
    uint64_t step = 1;
    uint64_t last = 0;
    bool started = false;
};
