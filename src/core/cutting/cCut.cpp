// The cut-job controller: construction, settings, the interactive cut on the worker thread,
// the preview and the length estimate.
#include "cutting/cCut.h"
#include "cutting/AfterCutFeed.h"
#include "cutting/SendProgress.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

const char* const cCut::kCancelText =
    "You have cancelled the data transfer to the cutter!\n\nNow in order to stop the machine from cutting, click\n"
    "the RESET button on the machine.";
const char* const cCut::kDeviceFailureText =
    "Can't communicate with the chosen device, check that:\n\n1. Device is connected and is in online-mode.\n"
    "2. Cables are properly connected and tightened.\n3. Communication settings in Orvane matches the settings in the "
    "device.";
const char* const cCut::kFeedFailureText =
    "The job reached the cutter, but the cutter reported a failure when the job was ended after the feed. Check the "
    "cable or network connection and that the cutter is switched on.";
const char* const cCut::kThreadFailureText = "The cut job could not be started: the system refused a new thread.";
const char* const cCut::kNothingShownText =
    "No colour is shown, so there is nothing to cut. Show the colours to cut in the colour bar first.";

bool cCut::NothingShown(const cDocument* doc)
{
    return doc && doc->GetColourCount() > 0 && doc->CountActiveColours() == 0;
}

const char* const cCut::kBadLengthText =
    "The job cannot be cut: the media length, the step length or a tile size is 0 or less.\n\n"
    "Check the media size and the step length.";

// The frame as the worker sees it while a threaded pass runs: the work area's view rectangle as
// it was when the job started, no refresh of any window, and questions and messages handed over
// to the watch loop, which shows them on the GUI thread. The worker waits for an answer only
// while the watch runs: once it has ended (the job done, cancelled or failed), every question
// is refused at once, also one already waiting, and messages not yet shown follow the job.
class cWorkerFrameLink : public cMainFrameLink {
public:
    explicit cWorkerFrameLink(cMainFrameLink* real) : frame(real)
    {
        if (frame)
            frame->GetViewRect(view);
    }
    void GetViewRect(int64_t r[4]) override { for (int i = 0; i < 4; ++i) r[i] = view[i]; }
    // What the worker says after the watch has ended answers a refusal nobody saw: it is
    // dropped.
    void ShowMessage(long n) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (frame && !closed)
            messages.push_back({n, wxString(), wxString()});
    }
    void ShowMessageText(const wxString& t, const wxString& c) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (frame && !closed)
            messages.push_back({0, t, c});
    }
    bool AskYesNo(const wxString& t, const wxString& c) override
    {
        if (wxThread::IsMain())
            return frame && frame->AskYesNo(t, c);
        std::unique_lock<std::mutex> lock(mutex);
        if (frame && !closed) {
            question = Question{t, c, false, false};
            asking = true;
            answered.wait(lock, [this] { return question.done || closed; });
            asking = false;
            if (question.done)
                return question.yes;
        }
        unaskedRefusal = true;
        return false;
    }
    // A question was refused without being shown (no window, or the watch had ended).
    bool RefusedUnasked()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return unaskedRefusal;
    }

    // On the GUI thread, each turn of the watch loop: shows the messages and the question the
    // worker has handed over.
    void Serve()
    {
        ShowMessages();
        std::unique_lock<std::mutex> lock(mutex);
        if (!asking || question.done || closed)
            return;
        Question q = question;
        lock.unlock();
        bool yes = frame->AskYesNo(q.text, q.caption);
        lock.lock();
        question.yes = yes;
        question.done = true;
        answered.notify_all();
    }
    // The watch has ended: from now on nothing waits for a window.
    void Close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        answered.notify_all();
    }
    // On the GUI thread once the worker has ended.
    void ShowMessages()
    {
        std::vector<Message> shown;
        {
            std::lock_guard<std::mutex> lock(mutex);
            shown.swap(messages);
        }
        for (const Message& m : shown) {
            if (m.number)
                frame->ShowMessage(m.number);
            else
                frame->ShowMessageText(m.text, m.caption);
        }
    }

private:
    struct Question {
        wxString text, caption;
        bool yes = false, done = false;
    };
    struct Message {
        long number;
        wxString text, caption;
    };
    cMainFrameLink* frame;
    int64_t view[4] = {0, 0, 0, 0};
    std::mutex mutex;
    std::condition_variable answered;
    Question question;
    bool asking = false;
    bool closed = false;
    bool unaskedRefusal = false;
    std::vector<Message> messages;
};

namespace {

} // namespace

cCut::cCut(cDocument* doc) : wxThreadHelper(wxTHREAD_JOINABLE), document(doc)
{
    wxLogNull quiet;
    if (cSegments* seg = document ? document->GetSegments() : nullptr) {
        tileRects = seg->GetTileRects();
        tileFlags = seg->GetTileFlags();
    }
    LoadSettings();
    device = std::make_unique<cPlotter>(document);
    device->LoadDriverDefinition(Manufacturer, PlotterName);
    if (cSegments* seg = document ? document->GetSegments() : nullptr)
        seg->SetOverlap(OverlapX, OverlapY);
}

cCut::~cCut()
{
    // A worker that still runs is asked to stop and waited for; it is never killed.
    FinishWorker();
    device.reset();
}

void cCut::LoadSettings()
{
    cXmlStore st;
    bool defaults = st.OpenConfig();
    st.GetString("PlotterName", &PlotterName);
    st.GetString("Manufacturer", &Manufacturer);
    st.GetFloat("RollBackX", &RollBackX);
    st.GetFloat("RollBackY", &RollBackY);
    st.GetDouble("KnifeCompValue", &KnifeCompValue);
    st.GetInt("CutPressure", &CutPressure);
    st.GetInt("CutSpeed", &CutSpeed);
    st.GetInt("CutSpeedSim", &CutSpeedSim);
    st.GetDouble("WeedFrameDistans", &WeedFrameDistans);
    st.GetDouble("MountingFrameSize", &MountingFrameSize);
    st.GetInt("NumLapsPassMarken", &NumLapsPassMarken);
    st.GetInt("NumLaps", &NumLaps);
    st.GetDouble("TileDistance", &TileDistance);
    st.GetDouble("PerfectCutLength", &PerfectCutLength);
    st.GetBool("UseSoftwareForceSpeed", &UseSoftwareForceSpeed);
    if (document)
        st.GetBool("UseMountingFrame", &document->useMountingFrame);
    st.GetDouble("tempWeedFrameDistans", &tempWeedFrameDistans);
    st.GetInt("OverridePouncing", &OverridePouncing);
    st.GetDouble("OverridePouncing_Down", &OverridePouncing_Down);
    st.GetDouble("OverridePouncing_Up", &OverridePouncing_Up);
    st.GetBool("bUseSafeLongCut", &bUseSafeLongCut);
    st.GetInt("NumCopies", &NumCopies);
    st.GetBool("SortTiles", &SortTiles);
    st.GetBool("WeedFrame", &WeedFrame);
    st.GetBool("CutPage", &CutPage);
    st.GetBool("StackTiles", &StackTiles);
    st.GetBool("SortTiles", &SortTiles);
    st.GetBool("SortXY", &SortXY);
    st.GetBool("SortPaths", &SortPaths);
    st.GetBool("SortInnerObjectsFirst", &SortInnerObjectsFirst);
    st.GetBool("StepbyStepCutting", &StepbyStepCutting);
    st.GetBool("SimulateSlowfeeding", &SimulateSlowfeeding);
    st.GetDouble("PathOverlap", &PathOverlap);
    st.GetDouble("ExtraTestFeed", &ExtraTestFeed);
    st.GetBool("UsePerfectCut", &UsePerfectCut);
    st.GetDouble("PerfectCutLength", &PerfectCutLength);
    st.GetBool("Rotate90", &Rotate90);
    st.GetDouble("CalibrationSize", &CalibrationSize);
    st.GetDouble("CalibrationXratio", &CalibrationXratio);
    st.GetDouble("CalibrationYratio", &CalibrationYratio);
    st.GetFloat("OverlapX", &OverlapX);
    st.GetFloat("OverlapY", &OverlapY);
    st.GetDouble("StepByStepLength", &StepByStepLength);
    st.GetDouble("StepByStepOverlap", &StepByStepOverlap);
    st.GetBool("ShowFeedDialog", &ShowFeedDialog);
    st.GetInt("CurveResolution", &CurveResolution);
    st.GetBool("EndPosition", &EndPosition);
    st.CloseConfig(defaults, false);
}

void cCut::ResetNumCopies()
{
    NumCopies = 1;
    // Only an existing "config.xml" is updated: a file holding this one key would hide the defaults.
    cXmlStore st;
    if (!st.OpenConfigForUpdate())
        return;
    st.SetInt("NumCopies", 1);
    st.SaveConfig();
}

void cCut::ShowText(const wxString& text)
{
    cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr;
    if (frame)
        frame->ShowMessageText(text, "Orvane");
    else
        std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
}

wxThread::ExitCode cCut::Entry()
{
    // The dry run walks the job once without output (it runs here so that the progress dialog
    // stays responsive and cancellable while it does); then the real pass.
    progressTotal = 0;
    counting = true;
    countResult = 0;
    countMode = true;
    ProcessJob();
    if (segmentJob && document && document->GetSegments())
        document->GetSegments()->RestoreTiles();
    countMode = false;
    counting = false;
    if (!abort.load() && !lengthError && !(GetThread() && GetThread()->TestDestroy())) {
        progressValue = 0;
        selectionOnly = 0;
        ProcessJob();
        // The job reaches the cutter here, while the progress dialog shows the transfer and Cancel
        // can stop it: a network cutter gets what the pass collected, a spool is written through.
        // Without the feed dialog the end of the job follows at once.
        if (!abort.load() && !lengthError && !device->HasCommError()) {
            if (ShowFeedDialog) {
                device->SendNow();
            } else {
                EndMoves();
                device->FinishJob();
                if (afterJobEnd)
                    afterJobEnd();
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        workerDone = true;
    }
    workerEnded.notify_all();
    return nullptr;
}

void cCut::FinishWorker()
{
    wxThread* t = nullptr;
    {
        wxCriticalSectionLocker lock(m_critSection);
        t = m_thread;
    }
    if (!t)
        return;
    bool done;
    {
        std::lock_guard<std::mutex> lock(workerMutex);
        done = workerDone;
    }
    // A worker that has not finished its pass is stopped where it stands; one that has only to
    // return is just waited for.
    if (!done && (t->IsRunning() || t->IsPaused())) {
        abort = true;
        if (device && device->GetPort())
            device->GetPort()->Abort();
    }
    // Asks the worker to stop and waits for its end. A worker that has left its work may still be
    // running its thread's last steps, which use this object: the thread is joined in any case
    // before the object can go.
    t->Delete();
    t->Wait();
}

bool cCut::WatchWorker(cMainFrameLink* frame, cWorkerFrameLink* link, bool* cancelled, bool* failed)
{
    cPort* port = device->GetPort();
    cSendProgress sending;
    for (;;) {
        bool done;
        {
            std::unique_lock<std::mutex> lock(workerMutex);
            workerEnded.wait_for(lock, std::chrono::milliseconds(40), [this] { return workerDone; });
            done = workerDone;
        }
        if (frame) {
            // While the job goes out its part and the time left show; before that (the pass, a mark
            // reading) the bar only moves.
            uint64_t taken = 0, total = 0;
            if (port && port->TransferProgress(&taken, &total) && total > 0) {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                sending.Update(taken, total, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
                // A full bar would hide the dialog before the job has ended.
                frame->ProgressUpdate(std::min(sending.Steps(), cSendProgress::kSteps - 1), sending.Text());
            } else {
                frame->ProgressPulse();
            }
            *cancelled = frame->ProgressWasCancelled();
        }
        // The port's own failure flag is safe to read while the worker writes.
        *failed = port && port->HasError();
        if (*cancelled || *failed)
            return false;
        // Every turn runs the event loop once, the last included: what was posted to the
        // windows while the worker ran is handled while the progress dialog still stands.
        if (frame) {
            link->Serve();
            frame->RunEventLoopOnce();
        }
        if (done)
            return true;
    }
}

bool cCut::Cut()
{
    cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr;
    // Without a port nothing could go out: the job is not run, and no media counts as used.
    if (device->HasNoPort()) {
        ShowText(cPort::kNoPortText);
        ResetNumCopies();
        return false;
    }
    if (NothingShown(document)) {
        ShowText(kNothingShownText);
        ResetNumCopies();
        return false;
    }
    // A roll that is used up is started afresh only when new media is loaded.
    if (!StartUsedUpRoll()) {
        ResetNumCopies();
        return false;
    }
    // A length that cannot end the job refuses it before anything reaches the cutter.
    if (!LengthsUsable()) {
        ShowText(LengthRefusalText());
        ResetNumCopies();
        return false;
    }
    // A job that does not fit the media is told, and may be stopped, before anything is sent.
    if (!ConfirmMedia(confirmRoll)) {
        ResetNumCopies();
        return false;
    }
    if (beforeJob) {
        beforeJob();
        if (atStoredOffset)
            SetStoredMediaOffset();
    }
    {
        wxLogNull quiet;
        // The start sequence waits for the worker's first block: a line that stalls holds the
        // worker, where Cancel reaches it, never the window.
        device->HoldOutput(true, true);
        device->BeginJob();
        device->SetLongReadTimeout();
    }
    CountPlannedUse();

    FinishWorker();
    workerDone = false;
    feedPutEnd = 0;
    abort = false;
    lengthError = false;
    if (CreateThread(wxTHREAD_JOINABLE) != wxTHREAD_NO_ERROR) {
        ShowText(kThreadFailureText);
        device->FinishJob();
        RecordMediaUse(false);
        ResetNumCopies();
        return false;
    }

    if (frame)
        frame->ProgressStart(wxString(), wxString(), cSendProgress::kSteps, true, true);
    progressValue = 0;
    threaded = true;
    selectionOnly = 0;

    // While the worker owns the document, the work area paints nothing and open requests wait;
    // the worker reaches the frame only through a link that touches no window.
    cWorkerFrameLink workerLink(frame);
    bool wasBusy = document->IsBusy();
    document->SetBusy(true);
    document->SetMainFrame(frame ? &workerLink : nullptr);

    wxThread* t;
    {
        wxCriticalSectionLocker lock(m_critSection);
        t = m_thread;
    }
    if (!t || t->Run() != wxTHREAD_NO_ERROR) {
        document->SetMainFrame(frame);
        document->SetBusy(wasBusy);
        if (frame)
            frame->ProgressEnd();
        ShowText(kThreadFailureText);
        device->FinishJob();
        RecordMediaUse(false);
        ResetNumCopies();
        return false;
    }

    bool cancelled = false, failed = false;
    bool ended = WatchWorker(frame, &workerLink, &cancelled, &failed);
    if (!ended) {
        abort = true;
        if (cancelled)
            device->GetPort()->Abort();
    }
    // A question the worker still waits for is refused: a job that is over waits for no window.
    workerLink.Close();
    FinishWorker();
    document->SetMainFrame(frame);
    document->SetBusy(wasBusy);
    if (frame)
        workerLink.ShowMessages();

    bool ok = false;
    if (ended && !lengthError && !device->HasCommError()) {
        // Set once the cutter has the whole job: what fails after that is the feed, not the cut.
        bool taken = false;
        if (ShowFeedDialog && frame) {
            // The dialog tells the user the cut is finished: the worker has delivered the job (a
            // network cutter or a spool would otherwise get it only when the dialog closes). The
            // finished job counts as used before the user chooses where the next one starts.
            taken = true;
            frame->ProgressEnd();
            RecordMediaUse(false);
            frame->RunCutStatusDialog(device.get(), JobMediaUse(), widestGroupWidth);
        }
        // A failure the feed dialog met it has told itself.
        const bool feedFailureTold = taken && device->HasCommError();
        // The worker has ended the job unless the feed dialog came first.
        device->FinishJob();
        if (frame)
            frame->ProgressEnd();
        const bool failed = device->HasCommError();
        ok = taken || !failed;
        // Without the dialog the worker sent the end moves: a page feed that went out gave the
        // cutter its new origin.
        if (!taken)
            RecordMediaUse(FeedReachedCutter());
        if (!ok)
            ShowText(DeviceFailureText() + NextStartText());
        else if (failed && !feedFailureTold)
            ShowText(kFeedFailureText);
    } else {
        if (frame)
            frame->ProgressEnd();
        // Whatever of a stopped or failed job reached the cutter, its media counts as used to the
        // job's whole extent. A job stopped or failed only after its page feed reached the cutter
        // (a Cancel that came while the end went out, a link that failed after taking it) gave the
        // cutter its new origin all the same: what counts is what the port says the cutter took,
        // not whether the worker got round to saying it had finished.
        RecordMediaUse(FeedReachedCutter());
        std::vector<wxString> texts;
        if (ended && lengthError)
            texts.push_back(LengthRefusalText());
        if (cancelled)
            texts.push_back(kCancelText);
        // Only the link's failure is the cutter's: a mark reading the user answered No to, or one
        // whose result the reading has told, stops the job without a word more.
        const bool portFailed = device->GetPort() && device->GetPort()->HasError();
        if (failed || portFailed)
            texts.push_back(DeviceFailureText());
        if (!texts.empty())
            texts.back() += NextStartText();
        for (const wxString& t : texts)
            ShowText(t);
        device->FinishJob();
    }
    ResetNumCopies();
    return ok;
}

bool cCut::CutContour(const float* roll)
{
    ShowFeedDialog = false;
    confirmRoll = roll;
    const bool ok = Cut();
    confirmRoll = nullptr;
    return ok;
}

void cCut::SetStoredMediaOffset()
{
    const UnusedMedia m = UnusedMedia::Stored();
    rollFed = m.fedAlong;
    if (segmentJob)
        SetRollBack(m.EdgeAlong(), 0.0);
    else
        SetRollBack(m.along, m.across);
    atStoredOffset = true;
}

MediaUse cCut::JobMediaUse() const
{
    const double gap = std::max(0.0, TileDistance);
    MediaUse u;
    u.alongStart = startAlong;
    u.acrossStart = startAcross;
    u.alongEnd = std::max(startAlong + std::max(plannedFeed, jobFeed) + gap, device->FarthestCutAlongFeed() + gap);
    u.acrossEnd = std::max({plannedAcross, jobAcross, device->FarthestCutAcrossFeed()});
    return u;
}

void cCut::CountPlannedUse()
{
    mediaBefore.reset();
    if (previewMode || countMode || device->coordinateMode != 0 || device->HasCommError())
        return;
    // The job's media counts as used before its first byte goes out: a program that ends while
    // the job goes out (a crash, a power cut) leaves it counted for the next session. When the job
    // ends, what it really used is recorded.
    UnusedMedia m = UnusedMedia::Stored();
    mediaBefore = m;
    m.Used(JobMediaUse());
    m.Keep(document ? document->GetMainFrame() : nullptr);
}

void cCut::RecordMediaUse(bool pageFed)
{
    // A preview or an estimate uses no media, nor does a job that cut nothing (a mark reading
    // refused): the media counted before it went out is unused after all. A cutter with relative
    // coordinates starts where its head stands, whatever is stored. Without a port nothing was cut.
    if (previewMode || countMode || device->coordinateMode != 0 || device->HasNoPort())
        return;
    cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr;
    const std::optional<UnusedMedia> before = mediaBefore;
    mediaBefore.reset();
    if (NothingCut()) {
        if (before)
            before->Keep(frame);
        return;
    }
    UnusedMedia m = UnusedMedia::Stored();
    if (pageFed && CutterTakesNewOrigin(*device))
        m.NewOrigin(std::max(JobMediaUse().alongEnd, device->FarthestHeadAlongFeed()));
    else
        m.Used(JobMediaUse());
    m.Keep(frame);
}

bool cCut::NothingCut() const
{
    const cPort* port = device->GetPort();
    return device->FarthestCutAlongFeed() <= 0 || (port && port->NothingLeft());
}

bool cCut::FeedReachedCutter() const
{
    const uint64_t end = feedPutEnd.load();
    const cPort* port = device->GetPort();
    return end > 0 && port && port->JobReach().taken >= end;
}

wxString cCut::NextStartText() const
{
    if (device->coordinateMode != 0 || NothingCut())
        return wxString();
    return "\n\n" + NextJobStartsText(UnusedMedia::Stored());
}

wxString cCut::DeviceFailureText() const
{
    const cPort* port = device ? device->GetPort() : nullptr;
    if (port && port->HasNoPort())
        return cPort::kNoPortText;
    if (port && !port->FileFailure().empty())
        return port->FileFailure();
    if (!port || !port->PartWay())
        return kDeviceFailureText;
    const cPort::Reach reach = port->JobReach();
    return wxString(kDeviceFailureText) + "\n\nThe link failed after the cutter had taken " +
           cSendProgress::Amount(reach.taken, reach.offered) +
           " of the job, so part of it may have been cut. The rest was not sent again: nothing is cut twice.";
}

double cCut::GetCutLength()
{
    countResult = 0;
    countMode = true;
    ProcessJob();
    if (segmentJob && document && document->GetSegments())
        document->GetSegments()->RestoreTiles();
    abort = false;
    countMode = false;
    return countResult;
}

uint64_t cCut::GetDataLength()
{
    progressTotal = 0;
    counting = true;
    countResult = 0;
    countMode = true;
    ProcessJob();
    if (segmentJob && document && document->GetSegments())
        document->GetSegments()->RestoreTiles();
    abort = false;
    countMode = false;
    counting = false;
    return progressTotal;
}

void cCut::OpenPreview()
{
    cMainFrameLink* frame = document ? document->GetMainFrame() : nullptr;
    // The preview shows the job where a cut would put it: on a used-up roll only once new media
    // is loaded.
    if (!StartUsedUpRoll())
        return;
    // A sink handed in by the caller wins; otherwise the frame makes the preview window (closing
    // an earlier one first).
    bool own = previewWindow == nullptr;
    if (own && frame)
        previewWindow = frame->CreatePreview(previewParent, document->rollSize[1], document->rollSize[0]);
    device->StopOutput();
    const double along = mediaOffsetX;
    // A job past the roll's end is cut only at the user's word, and then as it stands: the
    // preview shows it so.
    cutPastRoll = true;
    previewMode = true;
    ProcessJob();
    previewMode = false;
    if (previewWindow)
        previewWindow->SetJobFigures(jobFeed, jobAcross);
    // What a cut of this job would be told first, before the preview comes up: a message over the
    // main window after it would leave the preview behind once read.
    const wxString text = MediaText(along);
    if (!text.empty())
        ShowText(text);
    if (own && frame && previewWindow)
        frame->ShowPreview(previewWindow);
}
