/*
 * Drives the frame's progress dialog; the dialog flag records whether one was started here, and
 * the later calls depend on it. Start or StartCancellable sets the maximum that Update and
 * UpdateCheckCancel clamp to, and End or Destroy closes the dialog. While the document is busy the
 * calls leave the dialog alone, except Destroy.
 */
#include "fileio/cProgress.h"
#include "document/cDocument.h"

void cProgress::Init(cDocument* doc)
{
    document = doc;
    dialog = false;
    cancellable = false;
    maximum = 0;
}

bool cProgress::Silent() const
{
    return !document || document->IsBusy() || !document->GetMainFrame();
}

void cProgress::RunEventLoopOnce()
{
    if (document && document->GetMainFrame())
        document->GetMainFrame()->RunEventLoopOnce();
}

int32_t cProgress::Clamp(int32_t value) const
{
    // With a maximum of 100, 130 becomes 100 and -5 becomes 0.
    if (value > maximum)
        value = maximum;
    // The gauge has no room below 0.
    return value < 0 ? 0 : value;
}

void cProgress::Open(const wxString& title, const wxString& message, int32_t max, bool canAbort)
{
    cMainFrameLink* frame = document->GetMainFrame();
    // A second start must not leave the first dialog on screen.
    if (dialog)
        frame->ProgressEnd();
    maximum = max;
    cancellable = canAbort;
    frame->ProgressStart(title, message, maximum, canAbort);
    dialog = true;
}

bool cProgress::Start(const wxString& title, const wxString& message, int32_t max)
{
    if (document && document->IsBusy())
        return true;
    if (Silent()) {
        maximum = max;
        return true;
    }
    Open(title, message, max, false);
    RunEventLoopOnce();
    return true;
}

void cProgress::StartCancellable(const wxString& title, const wxString& message, int32_t max)
{
    if (document && document->IsBusy())
        return;
    if (Silent()) {
        maximum = max;
        return;
    }
    Open(title, message, max, true);
}

void cProgress::Update(int32_t value)
{
    if (document && document->IsBusy())
        return;
    if (dialog && document->GetMainFrame())
        document->GetMainFrame()->ProgressUpdate(Clamp(value), wxString());
    // The event loop gets its turn even without a dialog, as long as there is a frame, so callers
    // must expect other events to be handled inside this call.
    RunEventLoopOnce();
}

bool cProgress::UpdateCheckCancel(int32_t value)
{
    if (Silent() || !dialog)
        return false;
    bool goOn = document->GetMainFrame()->ProgressUpdate(Clamp(value), wxString());
    // A plain dialog's answer is ignored; only one opened by StartCancellable can report a cancel.
    return cancellable && !goOn;
}

void cProgress::Pulse()
{
    if (Silent() || !dialog)
        return;
    document->GetMainFrame()->ProgressPulse();
}

bool cProgress::End()
{
    if (document && document->IsBusy())
        return true;
    if (dialog && document && document->GetMainFrame())
        document->GetMainFrame()->ProgressEnd();
    dialog = false;
    return true;
}

void cProgress::Destroy()
{
    // Unlike End, this does not hold back while the document is busy: for the destructor it is the
    // last chance to close the dialog.
    if (dialog && document && document->GetMainFrame())
        document->GetMainFrame()->ProgressEnd();
    dialog = false;
}
