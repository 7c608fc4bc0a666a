#include "app/OrvaneApp.h"

#include <algorithm>
#include "dialogs/DialogPattern.h"
#include "frame/cGui.h"
#include "platform/Paths.h"
#include "platform/StartUp.h"

#include <wx/msgdlg.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/imagpng.h>
#include <wx/log.h>

#include <wx/filename.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The request socket is no regular file, so the usual file tests do not see it.
bool PathExists(const wxString& path)
{
    struct stat st;
    return lstat(path.fn_str(), &st) == 0;
}
}


wxBEGIN_EVENT_TABLE(OrvaneApp, wxApp)
    EVT_TIMER(wxID_ANY, OrvaneApp::OnRequestTimer)
wxEND_EVENT_TABLE()

static const char* const kRequestTopic = "OrvaneOpen";

ovServer::~ovServer()
{
    if (connection) {
        connection->owner = nullptr;
        delete connection;
    }
}

ovConnection::~ovConnection()
{
    // The toolkit deletes a connection when its peer hangs up.
    if (owner && owner->connection == this)
        owner->connection = nullptr;
}

wxConnectionBase* ovServer::OnAcceptConnection(const wxString& topic)
{
    if (topic != kRequestTopic)
        return nullptr;
    connection = new ovConnection();
    connection->owner = this;
    return connection;
}

ovClient::~ovClient() { Disconnect(); }

bool ovClient::Connect(const wxString& host, const wxString& service, const wxString& topic)
{
    wxLogNull quiet;
    connection = static_cast<ovConnection*>(MakeConnection(host, service, topic));
    return connection != nullptr;
}

wxConnectionBase* ovClient::OnMakeConnection() { return new ovConnection(); }

void ovClient::Disconnect()
{
    if (connection) {
        connection->Disconnect();
        delete connection;
        connection = nullptr;
    }
}

bool ovConnection::OnPoke(const wxString&, const wxString& item, const void*, size_t, wxIPCFormat)
{
    wxGetApp().HandleRequest(item);
    return false;
}

const void* ovConnection::OnRequest(const wxString&, const wxString& item, size_t* size, wxIPCFormat)
{
    static const char taken[] = "1";
    bool queued = wxGetApp().HandleRequest(item);
    if (size)
        *size = queued ? sizeof taken : 0;
    return queued ? taken : nullptr;
}

wxString OrvaneApp::RequestService(const wxString& dataFolder)
{
    // A UNIX-domain socket inside the private data folder: only this user can reach it.
    return dataFolder + "/orvane.ipc";
}

namespace {

// Ends a second start whose running program does not answer in time (stopped, hung in a long
// job): the caller learns from the exit status instead of waiting for ever.
class HandoverWatchdog {
public:
    HandoverWatchdog(int seconds, const wxString& item)
        : what(item.utf8_str().data()), thread([this, seconds] { Watch(seconds); })
    {
    }
    ~HandoverWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    void Watch(int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; }))
            return;
        std::fprintf(stderr, "Orvane is running but did not answer within %d seconds; %s was not handed over.\n",
                     seconds, what.c_str());
        std::fflush(stderr);
        _exit(1);
    }

    std::string what;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

}

OrvaneApp::Handover OrvaneApp::ForwardToRunningInstance(const wxString& service, const wxString& commandLine)
{
    // No socket, or one nobody answers (left by a crashed run): this start becomes the program.
    if (!PathExists(service))
        return Handover::NoneRunning;
    wxString item = commandLine;
    // Relative paths mean the caller's folder, not the running program's.
    if (item != "N" && item != "/I" && !item.StartsWith("/"))
        item = wxGetCwd() + "/" + item;
    HandoverWatchdog watchdog(kHandoverSeconds, item == "N" ? wxString("the request") : item);
    ovClient client;
    if (!client.Connect("localhost", service, kRequestTopic))
        return Handover::NoneRunning;
    wxLogNull quiet;
    size_t size = 0;
    const char* answer = static_cast<const char*>(client.connection->Request(item, &size, wxIPC_TEXT));
    return answer && size >= 1 && answer[0] == '1' ? Handover::Done : Handover::Failed;
}

void OrvaneApp::LogFailedAssertion(const wxString& file, int line, const wxString& function,
                                    const wxString& condition, const wxString& message)
{
    std::fprintf(stderr, "Orvane: a check failed in %s (%s:%d): %s%s%s\n", function.utf8_str().data(),
                 file.utf8_str().data(), line, condition.utf8_str().data(), message.empty() ? "" : ": ",
                 message.utf8_str().data());
    std::fflush(stderr);
}

OrvaneApp::OrvaneApp()
{
    // The toolkit's own box for a failed check offers to stop the program at once, without the
    // question about unsaved changes: the check goes to the log instead, and the work goes on.
    wxSetAssertHandler(LogFailedAssertion);
    // From the start, so that the count sees every dialog (hooks registered later are asked first).
    modalDialogs.Register();
}

bool OrvaneApp::OnInit()
{
    wxLogNull quiet;
    // A file name that is no UTF-8 is taken from the bytes the system passed: the toolkit drops
    // an argument it cannot convert. The toolkit's own options ("--display=...") are no file names.
    orvane::UseFileNamesOfAnyBytes();
    std::vector<std::string> raw = orvane::RawArguments();
    const bool dropped = std::any_of(raw.begin() + (raw.empty() ? 0 : 1), raw.end(), [](const std::string& a) {
        return !a.empty() && wxString::FromUTF8(a.data(), a.size()).empty();
    });
    if (dropped)
        raw.erase(std::remove_if(raw.begin() + 1, raw.end(), [](const std::string& a) { return a.rfind("--", 0) == 0; }),
                  raw.end());
    wxString args[256];
    int n = std::min(dropped ? int(raw.size()) : int(argc), 256);
    for (int i = 0; i < n; ++i)
        args[i] = dropped ? orvane::FileNameFromBytes(raw[size_t(i)]) : argv[i];
    wxString commandLine = orvane::JoinCommandLine(n, args);

    starterFd = orvane::TakeReadyDescriptor();
    startedUp = false;
    requestTimer.SetOwner(this);
    wxString dataFolder = orvane::UserDataDir();
    serviceName = RequestService(dataFolder);
    Handover handover = ForwardToRunningInstance(serviceName, commandLine);
    if (handover != Handover::NoneRunning) {
        // Scripts and the plug-in judge the launch by the exit status: 0 when the running
        // program took the file.
        handedOver = handover == Handover::Done ? 0 : 1;
        if (handover == Handover::Failed) {
            std::fprintf(stderr, "Orvane is running but did not take %s: it is ending. Start it again once it has "
                                 "ended.\n",
                         commandLine.length() >= 3 ? commandLine.utf8_str().data() : "the request");
            std::fflush(stderr);
        }
        orvane::AnswerStarter(starterFd, false);
        starterFd = -1;
        return true;
    }

    locale = new wxLocale();
    if (wxLocale::IsAvailable(wxLANGUAGE_ENGLISH_UK))
        locale->Init(wxLANGUAGE_ENGLISH_UK, wxLOCALE_DONT_LOAD_DEFAULT);

    wxFileSystem::AddHandler(new wxArchiveFSHandler());
    wxImage::AddHandler(new wxPNGHandler());
    KeepWindowsPaintedWhilePortsWait();

    document = new cDocument();
    document->SetFrameFactory([](cDocument* doc) -> cMainFrameLink* {
        return new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN, doc);
    });
    document->InitDocument();
    requests = std::make_unique<cOpenRequests>(document);
    cGui* frame = dynamic_cast<cGui*>(document->GetMainFrame());
    if (!frame) {
        orvane::AnswerStarter(starterFd, false);
        starterFd = -1;
        return false;
    }
    frame->SetStayForWaitingFiles([this] {
        if (!requests || !requests->HasPending())
            return false;
        CallAfter([this] { RunPendingRequests(); });
        return true;
    });

    // Only the first program listens; a stale socket of a crashed run is replaced.
    if (PathExists(serviceName))
        unlink(serviceName.fn_str());
    server = new ovServer();
    if (!server->Create(serviceName)) {
        delete server;
        server = nullptr;
    }

    const wxString bundleDocument = document->GetBundlePath() + "/Resources/ov.ai";
    wxString startDocument = bundleDocument;
    if (commandLine.length() >= 3)
        startDocument = commandLine;
    // A file named on the command line that cannot be opened: the window comes up as for a start
    // without a file, and then says why.
    wxString cannotOpen;
    if (commandLine != "/I" && startDocument != bundleDocument) {
        wxString reason = CannotOpenReason(startDocument);
        if (!reason.empty()) {
            wxFileName named(startDocument);
            named.MakeAbsolute();
            cannotOpen = CannotOpenMessage(named.GetFullPath(), reason);
            startDocument = bundleDocument;
        }
    }

    document->SetBusy(true);
    if (commandLine == "/I")
        document->OpenOrImport(false, false);
    else
        document->OpenFile(startDocument);
    // A start document that could not be opened must not leave the document locked.
    document->SetBusy(false);

    wxRect display = wxDisplay(0u).GetGeometry();
    wxPoint pos = frame->GetSavedPosition();
    wxSize size = frame->GetSavedSize();
    if (size.x <= 0 || size.y <= 0)
        size = wxSize(1024, 700);
    orvane::FramePlacement p = orvane::PlaceFrame(pos.x, pos.y, size.x, size.y, display.width, display.height);
    frame->Move(int(p.x), int(p.y));
    frame->SetSize(int(p.w), int(p.h));
    if (p.maximise)
        frame->Maximize(true);
    if (p.centre)
        frame->Centre(wxBOTH);
    if (commandLine == "/I") {
        frame->Show(true);
        frame->Iconize(true);
        frame->Maximize(false);
        frame->SetFocus();
        frame->Iconize(false);
    } else {
        frame->Show(true);
        frame->SetFocus();
    }
    frame->Raise();
    frame->UpdateTitle();
    // The program that started this one learns that the window is up.
    orvane::AnswerStarter(starterFd, true);
    starterFd = -1;

    if (!cannotOpen.empty())
        frame->ShowMessageText(cannotOpen, "Orvane");

    // Without a cutter nothing can be cut: the first start offers to choose one.
    if (document->manufacturer.empty() || document->plotterName.empty()) {
        if (wxMessageBox("No cutter has been chosen yet.\n\nChoose your cutter and how it is connected now?",
                         "Orvane", wxYES_NO | wxICON_QUESTION, frame) == wxYES) {
            wxCommandEvent none;
            frame->OnCutterSettings(none);
        }
    }
    // Files handed over meanwhile are opened once the main loop runs.
    startedUp = true;
    if (requests->HasPending())
        requestTimer.StartOnce(1);
    return true;
}

int OrvaneApp::OnRun()
{
    if (handedOver >= 0)
        return handedOver;
    return wxApp::OnRun();
}

int OrvaneApp::OnExit()
{
    wxLogNull quiet;
    requestTimer.Stop();
    startedUp = false;
    orvane::AnswerStarter(starterFd, false);
    starterFd = -1;
    // Only the program that listens removes the socket; a second start leaves it alone.
    bool listening = server != nullptr;
    delete server;
    server = nullptr;
    if (listening && PathExists(serviceName))
        unlink(serviceName.fn_str());
    requests.reset();
    if (document) {
        document->ExitDocument();
        delete document;
        document = nullptr;
    }
    delete locale;
    locale = nullptr;
    return wxApp::OnExit();
}

void OrvaneApp::MacOpenFile(const wxString& path)
{
    if (!requests)
        return;
    requests->Add(path);
    RunPendingRequests();
}

bool OrvaneApp::HandleRequest(const wxString& item)
{
    // A program that is ending would take the file and never open it: the caller hears so. The
    // window is looked up by its id: while a cut job runs the document speaks to the worker's link
    // instead, and the file waits for the job like any request that comes while the document is busy.
    cGui* frame = document ? dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME)) : nullptr;
    if (!requests || !frame || frame->IsClosing())
        return false;
    // Run outside the socket callback, and only when the document is free.
    requests->Add(item);
    CallAfter([this] { RunPendingRequests(); });
    return true;
}

void OrvaneApp::RunPendingRequests()
{
    if (!document || !requests)
        return;
    // Not inside start-up nor under a modal dialog: an open there runs in the dialog's own loop,
    // under a question the user has not answered.
    if (!TakesRequests()) {
        if (requests->HasPending() && !requestTimer.IsRunning())
            requestTimer.StartOnce(200);
        return;
    }
    bool left = requests->Run([this] {
        if (cGui* frame = dynamic_cast<cGui*>(document->GetMainFrame())) {
            frame->Iconize(true);
            frame->SetFocus();
            frame->Show(true);
            frame->Iconize(false);
            frame->Raise();
        }
    });
    // Requests that arrived during an open or a cut job are tried again shortly.
    if (left && !requestTimer.IsRunning())
        requestTimer.StartOnce(200);
}

void OrvaneApp::OnRequestTimer(wxTimerEvent&)
{
    RunPendingRequests();
}
