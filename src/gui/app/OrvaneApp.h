// The application object: start-up, shut-down and open-document requests.
#pragma once

#include "document/cDocument.h"
#include "fileio/cOpenRequests.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/ipc.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <memory>

class ovConnection;
class cGui;

class ovServer : public wxTCPServer {
public:
    ~ovServer() override;
    wxConnectionBase* OnAcceptConnection(const wxString& topic) override;
    ovConnection* connection = nullptr;
};

class ovClient : public wxTCPClient {
public:
    ~ovClient() override;
    bool Connect(const wxString& host, const wxString& service, const wxString& topic);
    wxConnectionBase* OnMakeConnection() override;
    void Disconnect();
    ovConnection* connection = nullptr;
};

class ovConnection : public wxTCPConnection {
public:
    ~ovConnection() override;
    // The server that keeps this connection; told when the connection goes away by itself.
    ovServer* owner = nullptr;
    bool OnPoke(const wxString& topic, const wxString& item, const void* data, size_t size,
                wxIPCFormat format) override;
    // The same hand-over with an answer: "1" once the item waits in the program's queue.
    const void* OnRequest(const wxString& topic, const wxString& item, size_t* size, wxIPCFormat format) override;
};

// Counts the modal dialogs that are open; open requests wait while one is.
class cModalDialogCount : public wxModalDialogHook {
public:
    int Open() const { return open; }

protected:
    int Enter(wxDialog*) override
    {
        ++open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (open > 0)
            --open;
    }

private:
    int open = 0;
};

class OrvaneApp : public wxApp {
public:
    OrvaneApp();
    bool OnInit() override;
    int OnExit() override;
    // Open-document request from the system or a second start of the program.
    void MacOpenFile(const wxString& path);
    bool HandleRequest(const wxString& item);
    cDocument* GetDocument() const { return document; }

    int OnRun() override;

    // What became of a second start's command line.
    enum class Handover { NoneRunning, Done, Failed };
    // Hands the command line to a running program and waits at most kHandoverSeconds for its
    // answer; a program that does not answer in time ends this start with status 1.
    static Handover ForwardToRunningInstance(const wxString& service, const wxString& commandLine);
    static constexpr int kHandoverSeconds = 10;
    // What the program does with a failed check of the toolkit's or its own: it writes it to the
    // log (standard error) and goes on.
    static void LogFailedAssertion(const wxString& file, int line, const wxString& function,
                                   const wxString& condition, const wxString& message);
    // True once start-up is over and no modal dialog is open: open requests run only then.
    bool TakesRequests() const { return startedUp && modalDialogs.Open() == 0; }
    static wxString RequestService(const wxString& dataFolder);

private:
    void RunPendingRequests();
    void OnRequestTimer(wxTimerEvent& event);

    wxString serviceName;
    // Set when this start handed its command line to a running program: the exit status.
    int handedOver = -1;
    cDocument* document = nullptr;
    wxLocale* locale = nullptr;
    ovServer* server = nullptr;
    std::unique_ptr<cOpenRequests> requests;
    wxTimer requestTimer;
    cModalDialogCount modalDialogs;
    // Start-up (with its first-start question) is over.
    bool startedUp = false;
    // Where the program that started this one waits for word that the window is up.
    int starterFd = -1;

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(OrvaneApp);
