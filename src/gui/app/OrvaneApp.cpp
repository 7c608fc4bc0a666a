#include "app/OrvaneApp.h"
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

wxString OrvaneApp::RequestService(const wxString& dataFolder)
{
    // A UNIX-domain socket inside the private data folder: only this user can reach it.
    return dataFolder + "/orvane.ipc";
}

OrvaneApp::Handover OrvaneApp::ForwardToRunningInstance(const wxString& service, const wxString& commandLine)
{
    // No socket, or one nobody answers (left by a crashed run): this start becomes the program.
    if (!PathExists(service))
        return Handover::NoneRunning;
    ovClient client;
    if (!client.Connect("localhost", service, kRequestTopic))
        return Handover::NoneRunning;
    wxString item = commandLine;
    // Relative paths mean the caller's folder, not the running program's.
    if (item != "N" && item != "/I" && !item.StartsWith("/"))
        item = wxGetCwd() + "/" + item;
    wxLogNull quiet;
    return client.connection->Poke(item, "", 1) ? Handover::Done : Handover::Failed;
}

bool OrvaneApp::OnInit()
{
    wxLogNull quiet;
    wxString args[256];
    int n = argc < 256 ? int(argc) : 256;
    for (int i = 0; i < n; ++i)
        args[i] = argv[i];
    wxString commandLine = orvane::JoinCommandLine(n, args);

    wxString dataFolder = orvane::UserDataDir();
    serviceName = RequestService(dataFolder);
    Handover handover = ForwardToRunningInstance(serviceName, commandLine);
    if (handover != Handover::NoneRunning) {
        // Scripts and the plug-in judge the launch by the exit status: 0 when the running
        // program took the file.
        handedOver = handover == Handover::Done ? 0 : 1;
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
    if (!frame)
        return false;

    // Only the first program listens; a stale socket of a crashed run is replaced.
    if (PathExists(serviceName))
        unlink(serviceName.fn_str());
    server = new ovServer();
    if (!server->Create(serviceName)) {
        delete server;
        server = nullptr;
    }

    wxString startDocument = document->GetBundlePath() + "/Resources/ov.ai";
    if (commandLine.length() >= 3)
        startDocument = commandLine;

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

    // Without a cutter nothing can be cut: the first start offers to choose one.
    if (document->manufacturer.empty() || document->plotterName.empty()) {
        if (wxMessageBox("No cutter has been chosen yet.\n\nChoose your cutter and how it is connected now?",
                         "Orvane", wxYES_NO | wxICON_QUESTION, frame) == wxYES) {
            wxCommandEvent none;
            frame->OnCutterSettings(none);
        }
    }
    requestTimer.SetOwner(this);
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
    if (!requests)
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
