// The cut-job controller: construction, settings and the worker thread.
#include "cutting/cCut.h"
#include "device/cPlotter.h"

cCut::cCut(cDocument* doc) : wxThreadHelper(wxTHREAD_JOINABLE), document(doc), device(std::make_unique<cPlotter>(doc)) {}

cCut::~cCut() = default;

wxThread::ExitCode cCut::Entry() { return nullptr; }
