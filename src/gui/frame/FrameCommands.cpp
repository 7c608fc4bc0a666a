// The frame's commands that open dialogs, cut, and talk to the cutter: bound when the frame is
// built, for the menu items, tools and side-panel buttons that carry them.
#include "frame/cGui.h"
#include "device/cPort.h"
#include "cutting/cCut.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "device/LaserCalibration.h"
#include "device/cPlotter.h"
#include "dialogs/DialogPattern.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/procedures/Jog.h"
#include "dialogs/procedures/MarkDialogs.h"
#include "dialogs/procedures/SimpleContourCut.h"
#include "dialogs/settings/SetupDialogs.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"
#include "window/PanelModel.h"

#include <wx/aui/auibar.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

// The cut dialog's results that start the cut.
constexpr int kCutDialogCut = 2342;
constexpr int kCutDialogOk = 5100;

} // namespace

void cGui::BindFrameCommands()
{
    auto menu = [this](int id, void (cGui::*handler)(wxCommandEvent&)) { Bind(wxEVT_MENU, handler, this, id); };
    auto button = [this](int id, void (cGui::*handler)(wxCommandEvent&)) { Bind(wxEVT_BUTTON, handler, this, id); };
    menu(ID_SAVEAS, &cGui::OnSave);
    menu(ID_PREVIEW, &cGui::OnPreview);
    menu(1411, &cGui::OnDeleteWeedLines);
    menu(1412, &cGui::OnDeleteMarks);
    menu(1413, &cGui::OnTilesMenu);
    menu(1416, &cGui::OnCut);
    menu(ID_CUT, &cGui::OnCutAtOffset);
    menu(1420, &cGui::OnLaserCalibration);
    menu(1419, &cGui::OnSimpleContourCut);
    menu(1421, &cGui::OnRolandContourCut);
    menu(1422, &cGui::OnGraphtecContourCut);
    menu(1423, &cGui::OnGccContourCut);
    menu(1424, &cGui::OnSummaContourCut);
    menu(1425, &cGui::ArmsContourCut);
    menu(1426, &cGui::OnHelpTopic);
    menu(1445, &cGui::OnAbout);
    menu(wxID_ABOUT, &cGui::OnAbout);
    menu(ID_PREFERENCES, &cGui::OnPreferences);
#ifdef __WXOSX__
    menu(wxID_PREFERENCES, &cGui::OnPreferences);
#endif
    menu(10073, &cGui::OnResetLayout);
    menu(ID_JOBINFO, &cGui::OnJobInfo);
    menu(10074, &cGui::OnSignSize);
    button(10033, &cGui::OnSignSize);
    menu(10041, &cGui::OnMetric);
    button(10042, &cGui::OnMetric);
    menu(ID_SEGMENT_SETTINGS, &cGui::OnSegmentSettings);
    button(10051, &cGui::OnSegmentSettings);
    button(10058, &cGui::OnCreateTiles);
    button(10063, &cGui::OnReadCutter);
    button(10039, &cGui::OnImport);
    button(10049, &cGui::OnJog);
    // The laser calibration jogs with its own cutter, whose job stays open meanwhile.
    jogToPosition = [this](cPlotter& device) -> std::optional<std::pair<double, double>> {
        Jog dialog(this, -1, "Jog", wxDefaultPosition, wxDefaultSize, wxCAPTION, doc, false, &device);
        dialog.SetJogInfoText(doc->GetText(416));
        // Escape and the close box leave the jog without a measurement.
        if (dialog.ShowModal() != 1)
            return std::nullopt;
        return std::make_pair(dialog.GetJogX(), dialog.GetJogY());
    };
    // Entries that do nothing on purpose.
    for (int id : {1417, 10030, 10005})
        Bind(wxEVT_MENU, [](wxCommandEvent&) {}, id);
    Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& e) {
        UpdateTitle();
        e.Skip();
    });
    // A job or a procedure took a USB device (on any thread): the status line names it.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        if (cPort::UsbDeviceSerial() != usbDeviceShown)
            UpdateTitle();
        e.Skip();
    });
}

void cGui::OnSave(wxCommandEvent&)
{
    // Saving as names the drawing after its new file (title, recent files).
    if (doc->IsLoaded())
        doc->SaveAs();
}

void cGui::OnPreview(wxCommandEvent&)
{
    // The job the Cut command would cut, where it would cut it.
    cCut cut(doc);
    cut.SetStoredMediaOffset();
    cut.SetPreviewParent(this);
    cut.OpenPreview();
}

void cGui::OnDeleteWeedLines(wxCommandEvent&)
{
    if (!doc->IsLoaded())
        return;
    // One object at a time through the document, so remembered layouts let go of them too.
    while (doc->GetWeedLineList())
        doc->DeleteWeedLine(doc->GetWeedLineList());
    RefreshAll();
}

void cGui::OnDeleteMarks(wxCommandEvent&)
{
    if (!doc->IsLoaded())
        return;
    doc->DeleteAllMarks();
    RefreshPanel();
    RefreshAll();
}

void cGui::OnTilesMenu(wxCommandEvent&)
{
    if (cSegments* seg = doc->GetSegments()) {
        seg->SnapshotTiles();
        seg->SnapshotTiles();
    }
    RefreshAll();
}

void cGui::RunCutCommand(bool segmentJob)
{
    if (cCut::NothingShown(doc)) {
        wxMessageBox(cCut::kNothingShownText, "Orvane", wxOK | wxICON_INFORMATION, this);
        return;
    }
    // Marks the user placed beside the drawing are not cut unless the tiles take them in: the
    // user hears it before anything is sent, and may stop. With the fit area on, Yes lays the
    // tiles out over them.
    if (cRegMarks* marks = doc->GetRegMarks())
        if (int n = marks->CountMarksOutsideTiles()) {
            const bool fit = doc->GetFitArea() != 0;
            if (!AskYesNo(cRegMarks::MarksOutsideQuestion(n, fit), "Orvane"))
                return;
            if (fit) {
                marks->TakeMarksIntoTiles();
                RefreshPanel();
                RefreshAll();
            }
        }
    {
        // A used-up roll is asked about first: the dialog measures the job on the media left.
        cCut probe(doc);
        if (segmentJob)
            probe.SetSegmentJob();
        probe.SetStoredMediaOffset();
        const bool started = probe.StartUsedUpRoll();
        LoadFrameSettings();
        if (!started) {
            RefreshPanel();
            return;
        }
    }
    TestCutsLeft testCuts;
    const int r = RunCutDialog(doc, doc->GetText(segmentJob ? 23 : 16), segmentJob, &testCuts);
    // Test cuts may have moved where the unused media begins.
    LoadFrameSettings();
    if (r != kCutDialogCut && r != kCutDialogOk) {
        RefreshPanel();
        return;
    }
    {
        cCut cut(doc);
        // Every job starts where the unused media begins.
        if (segmentJob)
            cut.SetSegmentJob();
        cut.SetStoredMediaOffset();
        // The head leaves the test cuts once the job is sure to follow.
        cut.SetBeforeJob([this, &testCuts] {
            if (!testCuts.Leave())
                ShowDeviceFailure(this, "the move past the test cuts");
        });
        cut.Cut();
    }
    LoadFrameSettings();
    RefreshAll();
}

void cGui::OnCut(wxCommandEvent&) { RunCutCommand(true); }

void cGui::OnCutAtOffset(wxCommandEvent& event)
{
    // From the tool bar the job runs once the click is over: its progress dialog inside the tool
    // bar's mouse handling leaves the work area without the keyboard afterwards.
    if (dynamic_cast<wxAuiToolBar*>(event.GetEventObject())) {
        CallAfter([this] { RunCutCommand(false); });
        return;
    }
    RunCutCommand(false);
}

void cGui::OnLaserCalibration(wxCommandEvent&) { LaserCalibration(); }

void cGui::LaserCalibration()
{
    if (RefusedWithoutPort(this, "The laser offsets were not changed."))
        return;
    // A file handed over meanwhile opens once the procedure is over.
    cDocument::ProcedureMark running(*doc);
    cPlotter device(doc);
    device.LoadDriverDefinition(manufacturer, plotterName);
    // The user watches the cross and every jog move.
    device.UseUserWaits();
    LaserCalibrationSteps steps;
    // Escape and the close box give Cancel, though the box shows OK alone.
    steps.tell = [](const wxString& text, const wxString& caption) {
        return wxMessageBox(text, caption, wxOK, nullptr) == wxOK;
    };
    steps.wait = [this](int ms) {
        if (procedureWait)
            procedureWait(ms);
        else
            WaitKeepingWindowsPainted(ms);
    };
    if (jogToPosition)
        steps.jog = [this](cPlotter& p) { return jogToPosition(p); };
    LaserCalibrationResult r = RunLaserCalibration(doc, device, laserXOffset, laserYOffset, steps);
    // The cross moved where the unused media begins.
    LoadFrameSettings();
    RefreshPanel();
    if (r.deviceFailed) {
        ShowDeviceFailure(this, "the laser calibration", "The laser offsets were not changed.");
        return;
    }
    // Stopped at the roll's end, cancelled, or left without OK: nothing is stored.
    if (r.stopped || r.cancelled || r.left)
        return;
    if (!r.measured)
        wxMessageBox(wxString::Format("The laser offsets were not changed: the head was left on an axis (a "
                                      "position of 0). They stay at %s x %s mm.",
                                      wxString::FromCDouble(laserXOffset, 2), wxString::FromCDouble(laserYOffset, 2)),
                     "Laser calibration", wxOK | wxICON_INFORMATION, this);
    laserXOffset = r.offsetX;
    laserYOffset = r.offsetY;
    wxLogNull quiet;
    cXmlStore st;
    if (st.LoadFile(cXmlStore::GetConfigPath())) {
        st.SetDouble("LaserXOffset", laserXOffset);
        st.SetDouble("LaserYOffset", laserYOffset);
        if (!st.Save(cXmlStore::GetConfigPath()))
            ShowSettingsNotStored(this);
        SaveFrameSettings();
    }
}

void cGui::ArmsContourCut(wxCommandEvent&)
{
    if (RefusedWithoutPort(this))
        return;
    wxMessageDialog ask(this,
                        "Make sure your design contains 4 corner registrationmarks and that you have centered\n"
                        "the laser inside the first mark and set origo, then click Ok to cut.",
                        "ARMS", wxOK | wxCANCEL);
    if (ask.ShowModal() != wxID_OK)
        return;
    {
        cCut cut(doc);
        // The request holds for this contour cut alone: run, stopped or failed, the next Cut is a
        // plain cut again.
        struct Request {
            cDocument* doc;
            explicit Request(cDocument* d) : doc(d) { doc->contourCutRequest = 1; }
            ~Request() { doc->contourCutRequest = 0; }
        } request(doc);
        cut.SetWeedFrame(false);
        cut.SetNumCopies(1);
        cut.SetRollBack(0, 0);
        // The mark reading and the job go out on the cut's worker, with its progress and Cancel; a
        // failure or a refused reading is told there.
        cut.CutContour();
    }
    if (cRegMarks* marks = doc->GetRegMarks())
        marks->ClearMarkFlags();
    doc->ShowAllColours();
    doc->UpdateExtents(1);
    // The job may have moved where the unused media begins; the shapes the reading took for
    // printed marks are drawn as the rest again.
    LoadFrameSettings();
    RefreshAll();
}

// The manual contour cut on three marks found with the laser.
void cGui::OnSimpleContourCut(wxCommandEvent&)
{
    if (RefusedWithoutPort(this))
        return;
    cDocument::ProcedureMark running(*doc);
    RunSimpleContourCut(doc);
    LoadFrameSettings();
    RefreshAll();
}

// The contour cuts of cutters that read the printed marks themselves: the dialog stays open for
// sheet after sheet; the frame refreshes when it closes.
void cGui::OnRolandContourCut(wxCommandEvent&)
{
    if (RefusedWithoutPort(this))
        return;
    RunRolandDialog(doc);
    LoadFrameSettings();
    RefreshAll();
}

void cGui::OnGraphtecContourCut(wxCommandEvent&)
{
    if (RefusedWithoutPort(this))
        return;
    RunGraphtecDialog(doc);
    LoadFrameSettings();
    RefreshAll();
}

void cGui::OnGccContourCut(wxCommandEvent&)
{
    if (RefusedWithoutPort(this))
        return;
    RunGccDialog(doc);
    LoadFrameSettings();
    RefreshAll();
}

void cGui::OnSummaContourCut(wxCommandEvent&)
{
    if (RefusedWithoutPort(this))
        return;
    RunSummaDialog(doc);
    LoadFrameSettings();
    RefreshAll();
}

void cGui::OnHelpTopic(wxCommandEvent&) { doc->ShowHelp("The menu", this); }

void cGui::OnAbout(wxCommandEvent&) { RunAboutDialog(doc); }

void cGui::OnPreferences(wxCommandEvent&)
{
    const int r = RunPreferencesDialog(doc);
    if (r > 0) {
        doc->ClearLanguage();
        doc->LoadLanguage();
        SetPanelTexts();
        UpdateTitle();
        // The tool tips of both tool bars follow the language.
        mainToolBar = BuildMainToolBar();
        toolsToolBar = BuildToolsToolBar();
        // The stored unit, its decimals and the units button's label, as the button sets them.
        const int unit = doc->GetUnit();
        doc->SetUnit(unit > 0 ? unit - 1 : 2);
        wxCommandEvent none;
        OnUnits(none);
        if (r == 2)
            LaserCalibration();
    }
    RefreshAll();
}

void cGui::OnResetLayout(wxCommandEvent&)
{
    wxMessageDialog ask(this, doc->GetText(35), doc->GetText(34), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (ask.ShowModal() == wxID_YES)
        ApplyLayout();
}

void cGui::OnJobInfo(wxCommandEvent&) { RunJobInfoDialog(doc); }

void cGui::OnSignSize(wxCommandEvent&) { RunSignSizeDialog(doc); }

void cGui::OnMetric(wxCommandEvent&) { RunSizeScaleDialog(doc); }

void cGui::OnSegmentSettings(wxCommandEvent&)
{
    RunTilingDialog(doc);
    LoadFrameSettings();
    orvane::FolieOffsetMode(*doc) = 0;
    RefreshPanel();
    RefreshAll();
}

void cGui::OnCreateTiles(wxCommandEvent&)
{
    orvane::FolieOffsetMode(*doc) = 0;
    // A tile size the table cannot hold keeps the tiles there are.
    if (!TileSizeFits(doc->segmSize[0], doc->segmSize[1], 10054, 10053))
        return;
    if (cSegments* seg = doc->GetSegments())
        seg->RedrawTiles();
    RefreshAll();
}

void cGui::OnReadCutter(wxCommandEvent&)
{
    if (!doc->IsLoaded() || RefusedWithoutPort(this, "The roll and tile sizes were not changed."))
        return;
    const float rollBefore[2] = {doc->rollSize[0], doc->rollSize[1]};
    bool failed, read, refused, ended;
    wxString reply;
    {
        cPlotter device(doc);
        device.LoadDriverDefinition(manufacturer, plotterName);
        // The user waits for the answer: a line or a connection that stalls fails soon.
        device.UseUserWaits();
        device.BeginJob();
        read = device.PollMediaSize();
        reply = device.GetMediaReply();
        ended = device.MediaReplyEnded();
        // The device has said itself why it was not asked.
        refused = device.MediaQueryRefused();
        failed = device.HasCommError();
        device.FinishJob();
        failed = failed || device.HasCommError();
    }
    reply.Trim();
    // An answer whose end never came (its link ended, or the cutter stopped part-way) is said as
    // far as it came: it may be any part of a size.
    const wxString brokeOff = !read && !ended && !reply.empty()
                                  ? "The cutter's answer broke off after \"" + reply.Left(80) + "\", before its end"
                                  : wxString();
    if (failed) {
        // A failed reading leaves the media size as it was.
        doc->rollSize[0] = rollBefore[0];
        doc->rollSize[1] = rollBefore[1];
        ShowDeviceFailure(this, "reading the media size",
                          brokeOff.empty() ? wxString() : brokeOff + ": the roll and tile sizes were not changed.");
        return;
    }
    if (!read) {
        // An answer that gives no size (cut short, garbled, a roll of 0 mm) is said as it came.
        if (!refused)
            wxMessageBox((!brokeOff.empty() ? brokeOff
                          : reply.empty()    ? wxString("The cutter sent no media size")
                                             : "The cutter's answer \"" + reply.Left(80) + "\" gives no usable media size") +
                             ": the roll and tile sizes were not changed. Check that the media is loaded and the "
                             "cutter is ready, then read it again.",
                         "Read cutter", wxOK | wxICON_INFORMATION, this);
        return;
    }
    // The media read is taken as a roll typed into the side panel is: the tiles follow it unless
    // their size is locked, inside what the cutter cuts and with their weed frame; no edit of the
    // drawing's.
    const float got[2] = {doc->rollSize[0], doc->rollSize[1]};
    doc->rollSize[0] = rollBefore[0];
    doc->rollSize[1] = rollBefore[1];
    if (!doc->lockedTilesize && !TileSizeFits(got[0], got[1], 10061, 10060))
        return;
    TakeRollSize(got[0], got[1]);
    {
        // A roll read shorter than what page feeds and work have used of it since it was loaded is
        // most likely new media: the user says so, or it stays counted as it is.
        cCut probe(doc);
        probe.SetSegmentJob();
        probe.SetStoredMediaOffset();
        probe.StartUsedUpRoll(false);
        LoadFrameSettings();
    }
    RefreshPanel();
    RefreshAll();
    Refresh();
}

void cGui::OnJog(wxCommandEvent&)
{
    SaveFrameSettings();
    RunJogDialog(doc);
    LoadFrameSettings();
    RefreshWorkArea();
}

void cGui::OnImport(wxCommandEvent&)
{
    doc->OpenOrImport(shiftHeld != 0, controlHeld != 0);
    RefreshAll();
}
