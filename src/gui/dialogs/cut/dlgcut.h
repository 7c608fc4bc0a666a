// The cut dialog: copies, spacing, stacking and sorting, force and speed, laps, steps, overlaps,
// weed frame and the head's place after the job; the media length and the copies that fit; test
// cut, feed and preview. Its settings reach the cut only through "config.xml".
#pragma once

#include "cutting/CutDialogRules.h"
#include "dialogs/DialogIds.h"

#include <wx/dialog.h>
#include <wx/timer.h>
#include <memory>

class cCut;
class cDocument;
class cPlotter;
class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxTextCtrl;

enum {
    ID_CUT_NOTEBOOK = 2301, ID_CUT_PAGE1 = 2302, ID_CUT_LENGTH = 2303, ID_CUT_WIDEST = 2305, ID_CUT_ROWUP = 2306,
    ID_CUT_ROWDOWN = 2307, ID_CUT_FITTED = 2308, ID_CUT_COPIES = 2309, ID_CUT_TILEDISTANCE = 2310,
    ID_CUT_STACK = 2311, ID_CUT_SORTTILES = 2312, ID_CUT_WEEDFRAME = 2313, ID_CUT_SOFTWARE = 2314,
    ID_CUT_PRESSURELABEL = 2315, ID_CUT_PRESSURE = 2316, ID_CUT_SPEEDLABEL = 2317, ID_CUT_SPEED = 2318,
    ID_CUT_PAGE2 = 2319, ID_CUT_SORTPATHS = 2320, ID_CUT_SORTXY = 2321, ID_CUT_STEPBOX = 2322,
    ID_CUT_STEPBYSTEP = 2323, ID_CUT_SLOWFEED = 2324, ID_CUT_STEPLENGTHLABEL = 2325, ID_CUT_STEPLENGTH = 2326,
    ID_CUT_STEPOVERLAPLABEL = 2327, ID_CUT_STEPOVERLAP = 2328, ID_CUT_TESTFEEDLABEL = 2329,
    ID_CUT_TESTFEED = 2331, ID_CUT_PATHOVERLAP = 2332, ID_CUT_WEEDMAX = 2333, ID_CUT_WEEDDISTANCE = 2334,
    ID_CUT_CUTPAGELABEL = 2335, ID_CUT_CUTPAGE = 2336, ID_CUT_LAPS = 2337, ID_CUT_MARKLAPS = 2338,
    ID_CUT_PREVIEW = 2339, ID_CUT_FEED = 2340, ID_CUT_TESTCUT = 2341, ID_CUT_CUT = 2342, ID_CUT_HELP = 2343,
    ID_CUT_CLOSE = 2344, ID_CUT_POUNCE = 2345, ID_CUT_POUNCEDOWN = 2346, ID_CUT_POUNCEDOWNLABEL = 2347,
    ID_CUT_POUNCEUP = 2348, ID_CUT_POUNCEUPLABEL = 2349, ID_CUT_PERFECTCUT = 2350, ID_CUT_PERFECTLENGTH = 2351,
    ID_CUT_INNERFIRST = 2352, ID_CUT_ENDPOSITION = 2353,
    ID_CUT_ESTIMATETIMER = 2399,
};

// Test cuts a cut dialog made and did not leave behind when it ended with Cut: the job leaves them
// (moves past them, with a page feed where the cutter takes one) once the user has said yes to it,
// so that an answer No sends nothing. Dropped unused, nothing is sent; the patterns stay counted
// as used media.
struct TestCutsLeft {
    TestCutsLeft();
    TestCutsLeft(TestCutsLeft&&) noexcept;
    TestCutsLeft& operator=(TestCutsLeft&&) noexcept;
    ~TestCutsLeft();
    // False when the cutter failed on the move.
    bool Leave();

    std::unique_ptr<cPlotter> device;   // the dialog's cutter, which cut them
    TestCutPlace place;
    double tileDistance = 0;
};

class dlgcut : public wxDialog {
public:
    dlgcut();
    dlgcut(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
           long style, cDocument* doc);
    ~dlgcut() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    // Every estimate, the ones the dialog already shows included, is then made for the segment job.
    void SetSegmentJob();
    void LoadSettings();
    bool SaveSettings();
    // Checks and stores the dialog's values; a refusal is told unless quiet (Close says nothing and
    // then stores nothing). The head leaves the test cuts made, unless they are left to the job.
    bool ValidateAndStore(bool quiet = false, bool leaveTestCuts = true);
    // The test cuts a dialog that ended with Cut did not leave behind, for the job to leave.
    TestCutsLeft TakeTestCutsLeft();

    // Estimates on the private job.
    double DryRunLength(int32_t copies);
    int32_t GetFittedCount();
    bool UpdateLength();
    // Runs the estimates that typing has put off; true when there were any.
    bool RunPendingEstimates();

    const CutSettings& GetSettings() const { return settings; }
    double GetCurrentLength() const { return currentLength; }
    int GetDryRuns() const { return dryRuns; }

private:
    void CreateControls();
    void FillControls();
    void ApplyEnables();
    CutDialogInputs ReadInputs() const;
    void ShowFittedCountNow();
    void ScheduleEstimates(bool withFittedCount);
    void WidestSpacingCommand();
    void TestCutCommand();
    void FeedCommand();
    void PreviewCommand();
    void OnCommand(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnSpinChanged(wxSpinDoubleEvent& event);
    void OnEstimateTimer(wxTimerEvent& event);

    cDocument* document = nullptr;
    std::unique_ptr<cPlotter> device;
    std::unique_ptr<cCut> job;
    CutterCaps caps;
    CutSettings settings;
    TestCutPlace testCut;
    bool ready = false;
    bool segmentJob = false;
    bool hasPouncingGroup = false;
    double currentLength = 0;
    int32_t numCopies = 1;
    int dryRuns = 0;
    bool pendingLength = false, pendingFitted = false;
    wxTimer estimateTimer;

    wxTextCtrl* lengthField = nullptr;
    wxTextCtrl* fittedField = nullptr;
    wxSpinCtrl* copiesSpin = nullptr;
    wxSpinCtrlDouble* tileDistanceSpin = nullptr;
    wxCheckBox* stackBox = nullptr;
    wxCheckBox* sortTilesBox = nullptr;
    wxCheckBox* weedFrameBox = nullptr;
    wxCheckBox* softwareBox = nullptr;
    wxSpinCtrl* pressureSpin = nullptr;
    wxSpinCtrl* speedSpin = nullptr;
    wxCheckBox* pounceBox = nullptr;
    wxSpinCtrlDouble* pounceDownSpin = nullptr;
    wxSpinCtrlDouble* pounceUpSpin = nullptr;
    wxChoice* endPositionChoice = nullptr;
    wxCheckBox* sortPathsBox = nullptr;
    wxChoice* sortXYChoice = nullptr;
    wxCheckBox* innerFirstBox = nullptr;
    wxCheckBox* stepBox = nullptr;
    wxCheckBox* slowFeedBox = nullptr;
    wxCheckBox* perfectCutBox = nullptr;
    wxSpinCtrlDouble* perfectLengthSpin = nullptr;
    wxSpinCtrlDouble* stepLengthSpin = nullptr;
    wxSpinCtrlDouble* stepOverlapSpin = nullptr;
    wxSpinCtrlDouble* testFeedSpin = nullptr;
    wxSpinCtrlDouble* pathOverlapSpin = nullptr;
    wxTextCtrl* weedMaxField = nullptr;
    wxSpinCtrlDouble* weedDistanceSpin = nullptr;
    wxCheckBox* cutPageBox = nullptr;
    wxSpinCtrl* lapsSpin = nullptr;
    wxSpinCtrl* markLapsSpin = nullptr;

    wxDECLARE_DYNAMIC_CLASS(dlgcut);
    wxDECLARE_EVENT_TABLE();
};

// The cut dialog as the main frame's cut commands open it: caption, segment job, modal run.
// Returns the modal result (ID_CUT_CUT when the user pressed Cut and the settings were stored).
// When it ended with Cut, testCuts receives the test cuts for the job to leave behind; otherwise
// (or without testCuts) they are left at once.
int RunCutDialog(cDocument* doc, const wxString& caption, bool segmentJob, TestCutsLeft* testCuts = nullptr);
