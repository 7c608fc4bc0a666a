#include "dialogs/procedures/SimpleContourCut.h"

#include "cutting/cCut.h"
#include "device/cPlotter.h"
#include "dialogs/DialogPattern.h"
#include "document/Records.h"
#include "document/cDocument.h"
#include "geometry/Geometry.h"
#include "settings/cXmlStore.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <cmath>

using marksetup::MarkPoint;

namespace {

// Instruction and accept-button texts of the three steps.
constexpr long kStepInstruction[3] = {410, 411, 417};
constexpr long kStepAccept[3] = {414, 414, 16};
// The picture of the mark to find in each step.
const char* const kStepPicture[3] = {"simplecut_right.png", "simplecut_left.png", "simplecut_bottom.png"};
constexpr int ID_SIMPLECUT_PICTURE = 3901;
constexpr int ID_SIMPLECUT_FORCEMOVE = 3911;
constexpr int ID_SIMPLECUT_CLOSECOMM = 3912;

} // namespace

dlg_simplecontourcut::dlg_simplecontourcut(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, long style, cDocument* doc,
                                           cPlotter* plotter, cSimpleContourCut* ownerProcedure, int markStep)
    : Jog(parent, id, caption, pos, size, style, doc, false, plotter), owner(ownerProcedure)
{
    const int i = markStep >= 1 && markStep <= 3 ? markStep - 1 : 0;
    if (doc) {
        SetJogInfoText(jog::JogInfoText(doc->GetText(kStepInstruction[i]), doc->GetUnitName(), doc->UnitFactor(),
                                        doc->decimals));
        if (auto* ok = dynamic_cast<wxButton*>(FindWindow(ID_JOG_OK)))
            ok->SetLabel(doc->GetText(kStepAccept[i]));
    }
    if (GetSizer()) {
        wxBitmap picture = doc ? doc->LoadResourceBitmap("", kStepPicture[i]) : wxNullBitmap;
        if (picture.IsOk())
            GetSizer()->Insert(0, new wxStaticBitmap(this, ID_SIMPLECUT_PICTURE, picture), 0,
                               wxALIGN_CENTER | wxTOP, 8);
        // The two link options; a click stores its key at once, the next step moves with it.
        int32_t force = 0, close = 0;
        LoadDialogSettings([&](const cXmlStore& st) {
            st.GetInt("ForceMove", &force);
            st.GetInt("CloseCommunication", &close);
        });
        const struct { int id; const char* label; const char* key; bool on; } boxes[] = {
            {ID_SIMPLECUT_FORCEMOVE, "Force movement by tool down.", "ForceMove", force != 0},
            {ID_SIMPLECUT_CLOSECOMM, "Close communication between every move.", "CloseCommunication", close != 0},
        };
        for (const auto& b : boxes) {
            auto* box = new wxCheckBox(this, b.id, _(b.label));
            box->SetValue(b.on);
            GetSizer()->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
            const wxString key = b.key;
            box->Bind(wxEVT_CHECKBOX, [this, key](wxCommandEvent& e) {
                const int32_t on = e.IsChecked() ? 1 : 0;
                if (!SaveDialogSettings([&](cXmlStore& st) { st.SetInt(key, on); }))
                    ShowSettingsNotStored(this);
            });
        }
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    CentreOnParent(wxBOTH);
}

cSimpleContourCut::cSimpleContourCut(cDocument* doc) : document(doc)
{
    LoadPlotterSettings();
    plotter = std::make_unique<cPlotter>(doc);
    if (!Manufacturer.empty())
        plotter->LoadDriverDefinition(Manufacturer, PlotterName);
    wait = [](int ms) {
        // The windows keep painting while the cutter gets ready; no input reaches them.
        wxStopWatch clock;
        while (clock.Time() < ms) {
            if (wxTheApp)
                wxSafeYield(nullptr, true);
            wxMilliSleep(10);
        }
    };
    tell = [doc](const wxString& text) {
        wxMessageBox(text, "Contour cut", wxOK | wxICON_WARNING, DialogParent(doc));
    };
    jogToMark = [this](int n, MarkPoint start, MarkPoint* result) { return ShowStep(n, start, result); };
}

cSimpleContourCut::~cSimpleContourCut() = default;

void cSimpleContourCut::LoadPlotterSettings()
{
    LoadDialogSettings([this](const cXmlStore& st) {
        st.GetString("PlotterName", &PlotterName);
        st.GetString("Manufacturer", &Manufacturer);
        st.GetDouble("LaserXOffset", &laserXOffset);
        st.GetDouble("LaserYOffset", &laserYOffset);
        st.GetDouble("LaserRegmarkSize", &laserRegmarkSize);
    });
}

wxString cSimpleContourCut::GetStepText(int step) const
{
    const wxString text = document ? document->GetText(408) : wxString();
    return wxString::FromUTF8(marksetup::StepCaption(std::string(text.utf8_str()), step).c_str());
}

bool cSimpleContourCut::ShowStep(int n, MarkPoint start, MarkPoint* result)
{
    dlg_simplecontourcut dialog(DialogParent(document), -1, GetStepText(n), StoreDialogPosition(), wxDefaultSize,
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL, document,
                                plotter.get(), this, n);
    dialog.SetPosition(start.x, start.y);
    const int r = dialog.ShowModal();
    result->x = float(dialog.GetJogX());
    result->y = float(dialog.GetJogY());
    return r == 1;
}

void cSimpleContourCut::Cancel()
{
    plotter->MoveTo(0, 0);
    plotter->SendLaserEnable(0);
    plotter->FinishJob();
}

void cSimpleContourCut::Run()
{
    cDocument* doc = document;
    // What the procedure changes and gives back: the size and scale, and the not-cut flags the
    // user set.
    const float size[2] = {doc->size[0], doc->size[1]};
    const uint8_t proportional = doc->GetProportional();
    std::vector<std::pair<PathObject*, uint64_t>> ownFlags;
    for (PathObject* o = doc->GetObjects(); o; o = o->nextObject)
        ownFlags.push_back({o, o->flags & OBJ_NOT_CUT});

    doc->segmSize[0] = doc->segmSize[1] = doc->rollSize[0] = doc->rollSize[1] = 50000.0f;
    plotter->BeginJob();
    plotter->SendInitialise();
    plotter->MoveTo(0, 0);
    plotter->SendPageFeed();
    plotter->SendAfterCut();
    wait(3000);
    plotter->SendInitialise();
    plotter->SendLaserEnable(1);

    const double m = laserRegmarkSize;
    const double W = doc->size[0], H = doc->size[1];
    MarkPoint start{0, 0};
    for (int n = 1; n <= 3; ++n) {
        MarkPoint got;
        if (!jogToMark(n, start, &got)) {
            Cancel();
            return;
        }
        mark[n - 1] = got;
        if (n == 1)
            start = marksetup::Mark2Start(mark[0], H, m);
        else if (n == 2)
            start = marksetup::Mark3Start(mark[0], W, m);
    }
    if (const char* refusal = marksetup::CheckMarks(mark[0], mark[1], mark[2], m)) {
        Cancel();
        tell(wxString::FromUTF8(refusal));
        return;
    }
    marksetup::MarkDistances(mark[0], mark[1], mark[2], m, &distance12, &distance13);

    ExcludeBorderObjects(false);
    FitDocumentToMarks();
    skew = marksetup::ChooseSkew(mark[0], mark[1], mark[2], distance12, distance13);
    targetX = laserXOffset + mark[0].x - m * 0.5 + skew.correctionX;
    targetY = laserYOffset + mark[0].y - m * 0.5 + skew.correctionY;
    RotateDocument(skew.angle);

    plotter->MoveTo(0, 0);
    plotter->SendAfterCut();
    // The laser is not needed for the cut.
    plotter->SendLaserEnable(0);
    plotter->FinishJob();
    wait(500);

    bool failed = false;
    {
        cCut cut(doc);
        cut.DisableCalibration();
        cut.SetWeedFrame(false);
        cut.SetNumCopies(1);
        cut.SetRollBack(targetX, targetY);
        cut.ProcessJob();
        failed = cut.GetDevice() && cut.GetDevice()->HasCommError();
    }

    RotateDocument(-appliedAngle);
    ExcludeBorderObjects(true);
    for (const auto& f : ownFlags)
        f.first->flags = (f.first->flags & ~uint64_t(OBJ_NOT_CUT)) | f.second;
    doc->SetProportional(proportional);
    doc->SetSize(size[0], size[1]);
    doc->SyncSizeAndScale();
    doc->UpdateExtents(0);
    if (cMainFrameLink* frame = doc->GetMainFrame())
        frame->RefreshAll();
    if (failed)
        ShowDeviceFailure(DialogParent(doc), "the contour cut");
}

void cSimpleContourCut::ExcludeBorderObjects(bool restore)
{
    if (laserRegmarkSize < 1.0)
        return;
    const float* r = document->GetRange();
    const double bx = (laserRegmarkSize + 1.0) * document->GetScaleX();
    const double by = (laserRegmarkSize + 1.0) * document->GetScaleY();
    const float inner[4] = {float(r[0] + bx), float(r[1] + by), float(r[2] - bx), float(r[3] - by)};
    for (PathObject* o = document->GetObjects(); o && o->firstNode; o = o->nextObject)
        if (!RectsOverlap(inner, o->bbox)) {
            if (restore)
                o->flags &= ~uint64_t(OBJ_NOT_CUT);
            else
                o->flags |= OBJ_NOT_CUT;
        }
}

void cSimpleContourCut::FitDocumentToMarks()
{
    document->SetProportional(0);
    document->SetSize(distance13, distance12);
    document->SyncSizeAndScale();
    document->UpdateExtents(0);
    if (cMainFrameLink* frame = document->GetMainFrame())
        frame->RefreshAll();
}

void cSimpleContourCut::RotateDocument(double degrees)
{
    const double last = document->GetRotation();
    document->SetLastRotation(last);
    double rotation = last + degrees;
    if (rotation >= 360.0)
        rotation -= 360.0;
    document->SetRotation(rotation);
    appliedAngle = degrees;
    if (degrees != 0.0) {
        document->RotateObjects(document->GetObjects(), rotation - last);
        document->ApplyObjectOps(document->GetObjects(), 15);
    }
    document->RefreshAfterTransform();
}

void RunSimpleContourCut(cDocument* doc)
{
    const float segm[2] = {doc->segmSize[0], doc->segmSize[1]};
    const float roll[2] = {doc->rollSize[0], doc->rollSize[1]};
    {
        cSimpleContourCut procedure(doc);
        procedure.Run();
    }
    doc->segmSize[0] = segm[0];
    doc->segmSize[1] = segm[1];
    doc->rollSize[0] = roll[0];
    doc->rollSize[1] = roll[1];
}
