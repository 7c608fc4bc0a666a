// The application object: start-up, shut-down and open-document requests.
#pragma once

#include "document/cDocument.h"
#include "fileio/cOpenRequests.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/ipc.h>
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
};

class OrvaneApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    // Open-document request from the system or a second start of the program.
    void MacOpenFile(const wxString& path);
    bool HandleRequest(const wxString& item);
    cDocument* GetDocument() const { return document; }

    int OnRun() override;

    // What became of a second start's command line.
    enum class Handover { NoneRunning, Done, Failed };
    // Hands the command line to a running program.
    static Handover ForwardToRunningInstance(const wxString& service, const wxString& commandLine);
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

    wxDECLARE_EVENT_TABLE();
};

wxDECLARE_APP(OrvaneApp);
