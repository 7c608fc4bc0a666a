// The job-information dialog, the TCP/IP address dialog and the about box.
#include "dialogs/settings/SetupDialogs.h"
#include "dialogs/DialogPattern.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Gives an empty string when there is no document, so the code that builds the controls can ask
// for a label without testing the pointer each time.
wxString Text(cDocument* doc, long n) { return doc ? doc->GetText(n) : wxString(); }

constexpr const char* kBuildText = "1.96.8 MAC";
constexpr const char* kProductPage = "https://orvane.example/";

} // namespace

// ==== job information ===============================================================================

wxIMPLEMENT_CLASS(jobinfo, wxDialog);

// The constructor builds and fills the window in one go, and edits stay in the fields until OK or
// Print calls StoreFields. Both of these end with 1; Cancel ends with 0 and leaves the seven texts
// in the document as they were.
wxBEGIN_EVENT_TABLE(jobinfo, wxDialog)
    EVT_BUTTON(ID_JOB_OK, jobinfo::OnButton)
    EVT_BUTTON(ID_JOB_CANCEL, jobinfo::OnButton)
    EVT_BUTTON(ID_JOB_PRINT, jobinfo::OnButton)
wxEND_EVENT_TABLE()

jobinfo::jobinfo(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                 long style, cDocument* doc)
    : document(doc)
{
    // document is set in the initialiser list, ahead of this call, because CreateControls and
    // FillControls already read from it.
    Create(parent, id, caption, pos, size, style);
}

// The order matters: FillControls looks the fields up by id, so CreateControls must have made
// them, and FitDialog comes last, when the fields hold their texts.
bool jobinfo::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    FillControls();
    FitDialog(this, ID_JOB_CANCEL);
    return true;
}

void jobinfo::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 3, 3);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_STATIC, Text(document, 269)), 0, wxALIGN_CENTER_VERTICAL);
    // Read-only, so StoreFields later parses the number FillControls wrote and not something
    // typed.
    grid->Add(new wxTextCtrl(this, ID_JOB_NUMBER, "", wxDefaultPosition, wxSize(400, -1), wxTE_READONLY), 1, wxEXPAND);
    // The second job text stands above the first.
    const int rows[7][2] = {{ID_JOB_TEXT2, 270}, {ID_JOB_TEXT1, 271}, {ID_JOB_TEXT3, 272}, {2905, 273},
                            {2906, 274},         {2907, 275},         {ID_JOB_TEXT7, 276}};
    // Each row pairs a control id with the number of its label text. The ids run from 2902 to 2908
    // down the screen, which is not the order of the job texts: 2902 holds text 2 and 2903 holds
    // text 1.
    for (const auto& r : rows) {
        grid->Add(new wxStaticText(this, wxID_STATIC, Text(document, r[1])), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, r[0], ""), 1, wxEXPAND);
    }
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, ID_JOB_OK, Text(document, 81));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 3);
    wxBitmap printer = document ? document->LoadResourceBitmap("", "printer_24.png") : wxNullBitmap;
    // Without the picture a 24 by 24 bitmap still gives the button something valid to show and
    // take its size from.
    if (!printer.IsOk())
        printer = wxBitmap(24, 24);
    buttons->Add(new wxBitmapButton(this, ID_JOB_PRINT, printer), 0, wxALL, 3);
    buttons->Add(new wxButton(this, ID_JOB_CANCEL, Text(document, 79)), 0, wxALL, 3);
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(top);
}

void jobinfo::FillControls()
{
    // The position in this table is the job text's index less one: entry 0 is ID_JOB_TEXT1 and
    // takes GetJobInfo(1), entry 3 is control 2905 and takes GetJobInfo(4). StoreFields must use
    // the same order, or texts would change places between opening and OK.
    const int ids[7] = {ID_JOB_TEXT1, ID_JOB_TEXT2, ID_JOB_TEXT3, 2905, 2906, 2907, ID_JOB_TEXT7};
    for (int i = 0; i < 7; ++i)
        static_cast<wxTextCtrl*>(FindWindow(ids[i]))->ChangeValue(document->GetJobInfo(i + 1));
    // The number goes into the document as the dialog opens, before a button is pressed, and the
    // field below shows what the document then returns.
    document->SetJobNumber(setup::JobNumberOnOpen(document->GetJobNumber(), document->GetJobInfo2()));
    // The cast makes the argument fit "%lld" whatever integer type GetJobNumber returns.
    static_cast<wxTextCtrl*>(FindWindow(ID_JOB_NUMBER))
        ->ChangeValue(wxString::Format("%lld", static_cast<long long>(document->GetJobNumber())));
    FindWindow(ID_JOB_TEXT1)->SetFocus();
}

void jobinfo::StoreFields()
{
    const int ids[7] = {ID_JOB_TEXT1, ID_JOB_TEXT2, ID_JOB_TEXT3, 2905, 2906, 2907, ID_JOB_TEXT7};
    for (int i = 0; i < 7; ++i)
        document->SetJobInfo(i + 1, static_cast<wxTextCtrl*>(FindWindow(ids[i]))->GetValue());
    document->SetJobNumber(setup::ParseJobNumber(static_cast<wxTextCtrl*>(FindWindow(ID_JOB_NUMBER))->GetValue()));
}

void jobinfo::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_JOB_OK:
    case ID_JOB_PRINT:
        // The fields are read before EndModal, while the dialog and its controls still exist.
        StoreFields();
        EndModal(1);
        break;
    case ID_JOB_CANCEL:
        EndModal(0);
        break;
    default:
        break;
    }
}

// ==== TCP/IP address ================================================================================

wxIMPLEMENT_CLASS(dlgtcp, wxDialog);

// Both buttons share one handler, which tells them apart by id. The public address and port hold
// the stored values after Create and change only when both typed values have passed their checks.
wxBEGIN_EVENT_TABLE(dlgtcp, wxDialog)
    EVT_BUTTON(ID_TCP_OK, dlgtcp::OnOk)
    EVT_BUTTON(ID_TCP_CANCEL, dlgtcp::OnOk)
wxEND_EVENT_TABLE()

dlgtcp::dlgtcp(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
               long style)
{
    Create(parent, id, caption, pos, size, style);
}

// The controls are made first and get their text last, because FindWindow can find them only once
// CreateControls has run. The two fields have fixed widths of 200 and 100, so filling them after
// FitDialog does not upset the layout.
bool dlgtcp::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                    const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    FitDialog(this, ID_TCP_CANCEL);
    Centre();
    LoadDialogSettings([this](const cXmlStore& st) {
        st.GetString("TcpIp", &address);
        st.GetString("TcpPort", &port);
    });
    // ChangeValue sets the text without raising a text event, unlike SetValue.
    static_cast<wxTextCtrl*>(FindWindow(ID_TCP_ADDRESS))->ChangeValue(address);
    static_cast<wxTextCtrl*>(FindWindow(ID_TCP_PORT))->ChangeValue(port);
    return true;
}

void dlgtcp::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, _(""));
    wxWindow* p = box->GetStaticBox();
    box->Add(new wxStaticText(p, wxID_STATIC, _("IP:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    box->Add(new wxTextCtrl(p, ID_TCP_ADDRESS, "", wxDefaultPosition, wxSize(200, -1)), 0, wxALL, 3);
    box->Add(new wxStaticText(p, wxID_STATIC, _("Port:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    box->Add(new wxTextCtrl(p, ID_TCP_PORT, "", wxDefaultPosition, wxSize(100, -1)), 0, wxALL, 3);
    top->Add(box, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, ID_TCP_OK, "Ok");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 3);
    buttons->Add(new wxButton(this, ID_TCP_CANCEL, _("Cancel")), 0, wxALL, 3);
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 2);
    SetSizer(top);
}

void dlgtcp::OnOk(wxCommandEvent& event)
{
    // Cancel leaves before the checks, so a half-typed address cannot hold the user in the dialog.
    if (event.GetId() == ID_TCP_CANCEL) {
        EndModal(0);
        return;
    }
    if (event.GetId() != ID_TCP_OK)
        return;
    const wxString a = static_cast<wxTextCtrl*>(FindWindow(ID_TCP_ADDRESS))->GetValue();
    const wxString p = static_cast<wxTextCtrl*>(FindWindow(ID_TCP_PORT))->GetValue();
    // The cutter's port connects to what is stored here: only a real address and port go in.
    auto refuse = [this](int id, const wxString& why) {
        // After the message the whole entry is selected, so that typing replaces it. The callers
        // return without EndModal, which keeps the dialog open.
        wxMessageBox(why, GetTitle(), wxOK | wxICON_WARNING, this);
        auto* t = static_cast<wxTextCtrl*>(FindWindow(id));
        t->SetFocus();
        t->SelectAll();
    };
    // The address is tested first, so with two bad entries the user hears about the port only
    // after the address is right.
    if (!setup::IsValidHost(a)) {
        refuse(ID_TCP_ADDRESS, "Enter the cutter's IPv4 or IPv6 address or its host name, without blanks.");
        return;
    }
    if (!setup::IsValidPort(p)) {
        refuse(ID_TCP_PORT, "Enter a port number from 1 to 65535.");
        return;
    }
    address = a;
    port = p;
    // The lambda writes both keys in one save, so address and port go into the settings as a pair.
    if (!SaveDialogSettings([this](cXmlStore& st) {
            st.SetString("TcpIp", address);
            st.SetString("TcpPort", port);
        })) {
        // A failed save ends with 0, the same result as Cancel, so the caller does not take the
        // address as stored.
        ShowSettingsNotStored(this);
        EndModal(0);
        return;
    }
    EndModal(1);
}

// ==== about box =====================================================================================

wxIMPLEMENT_CLASS(dlgabout, wxDialog);

// Only OK needs an entry here; the clicks on logo and build text are bound in CreateControls.
wxBEGIN_EVENT_TABLE(dlgabout, wxDialog)
    EVT_BUTTON(ID_ABOUT_OK, dlgabout::OnOk)
wxEND_EVENT_TABLE()

dlgabout::dlgabout(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style, cDocument* doc)
    : document(doc)
{
    Create(parent, id, caption, pos, size, style);
}

bool dlgabout::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style)
{
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre();
    // Escape acts as a press of OK, so it passes through OnOk and ends with 1 too.
    SetEscapeId(ID_ABOUT_OK);
    return true;
}

void dlgabout::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    wxBitmap logo = document ? document->LoadResourceBitmap("", "logo.png") : wxNullBitmap;
    // A missing logo becomes a 1 by 1 bitmap, which gives the control a valid picture and takes up
    // almost no room.
    auto* logoCtrl = new wxStaticBitmap(this, ID_ABOUT_LOGO, logo.IsOk() ? logo : wxBitmap(1, 1));
    top->Add(logoCtrl, 0, wxALIGN_CENTER | wxALL, 5);
    auto* build = new wxStaticText(this, ID_ABOUT_BUILD, wxString("Build: ") + kBuildText);
    top->Add(build, 0, wxALIGN_CENTER | wxALL, 5);
    auto* ok = new wxButton(this, ID_ABOUT_OK, Text(document, 81));
    ok->SetDefault();
    top->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(top);
    // Mouse events do not travel up to the parent window as command events do, so the handler is
    // bound to the two controls themselves. The event carries the id of the clicked control, and
    // OnLeftUp branches on it.
    logoCtrl->Bind(wxEVT_LEFT_UP, &dlgabout::OnLeftUp, this);
    build->Bind(wxEVT_LEFT_UP, &dlgabout::OnLeftUp, this);
}

wxString dlgabout::BuildMessage()
{
    // The compiler fills in date and time when it translates this source file, so they move only
    // when this file is compiled again. The leading wxString makes each + a string concatenation;
    // bare literals could not be added.
    return wxString("Orvane Tessaline 1!\n\nCompiled: ") + __DATE__ + " " + __TIME__;
}

void dlgabout::OnLeftUp(wxMouseEvent& event)
{
    switch (event.GetId()) {
    case ID_ABOUT_BUILD:
        wxMessageBox(BuildMessage(), "Orvane", wxOK, nullptr);
        break;
    case ID_ABOUT_LOGO:
        if (document)
            document->OpenUrl(kProductPage);
        break;
    default:
        break;
    }
}

void dlgabout::OnOk(wxCommandEvent& event)
{
    if (event.GetId() == ID_ABOUT_OK)
        EndModal(1);
}

// ==== the commands that open them ===================================================================

int RunJobInfoDialog(cDocument* doc)
{
    // doc must not be null, since the caption is read from it. It is passed a second time at the
    // end as the constructor's own document argument.
    return RunModalDialog<jobinfo>(doc, doc->GetText(277), wxCAPTION, doc);
}

int RunTcpDialog(cDocument* doc)
{
    // dlgtcp takes no document, so it is built here directly. The unique_ptr destroys it after
    // ShowModal has delivered the result.
    std::unique_ptr<dlgtcp> dialog(new dlgtcp(DialogParent(doc), -1, "TCP/IP", wxDefaultPosition, wxDefaultSize,
                                              wxCAPTION));
    return dialog->ShowModal();
}

int RunAboutDialog(cDocument* doc)
{
    // OK and Escape both give 1 here, so the result holds no choice the user made. doc must not be
    // null.
    return RunModalDialog<dlgabout>(doc, doc->GetText(54), wxCAPTION, doc);
}
