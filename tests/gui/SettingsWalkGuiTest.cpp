// A seeded random walk through the settings as a sign maker uses them, in the real window with a
// cutter on 127.0.0.1: the cutter dialog (other models, the rotation, OK, Cancel and the way out
// through Calibrate), the preferences (units, the mark size), the tiling dialog (tile size,
// overlap, the lock), the size-and-scale and sign-size dialogs, the units button, the lock box, and
// sizes typed into the panel and left by Enter, Tab, a click on the drawing or a menu command.
// After every step the panel shows the values in use, the work area draws the tiles a fresh
// program makes of them, the cut is the fresh program's cut, and a stored setting has changed
// only where the step changed it.
#include "PanelAgreement.h"
#include "dialogs/procedures/calibcutter.h"
#include "dialogs/settings/SetupDialogs.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>

#include <random>

using agree::Cutter;
using guitest::ClickOn;
using guitest::PressKey;
using guitest::Pump;
using guitest::TypeInto;

namespace {

struct Model {
    const char* name;
    double maxWidth;
};
const Model kRolandModels[] = {{"Roland GX-24", 584}, {"Roland GX-300", 737}, {"Roland GX-400", 1000},
                               {"Roland GX-500", 1371}};
const Model kGenericModels[] = {{"HP-GL cutter 600 mm", 600}, {"HP-GL cutter 1200 mm", 1200}};

// The message boxes of a step. The cutter dialog's question whether a model's calibration and laser
// offsets replace the user's own is answered yes or no as the walk decides; any other box is
// unexpected: it is kept and answered with OK.
class StepMessages : public wxModalDialogHook {
public:
    explicit StepMessages(bool replace) : replace(replace) { Register(); }
    ~StepMessages() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        if (box->GetMessage().StartsWith("Replace your length calibration"))
            return replace ? wxID_YES : wxID_NO;
        if (!expected.empty() && box->GetMessage().StartsWith(expected))
            expectedShown.push_back(box->GetMessage().ToStdString());
        else
            unexpected.push_back(box->GetMessage().ToStdString());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> unexpected;
    // A box the step expects, by the start of its text, and those of it that came.
    wxString expected;
    std::vector<std::string> expectedShown;

private:
    bool replace;
};

struct WalkCase {
    Cutter cutter;
    uint32_t seed;
};

class SettingsWalk : public agree::PanelAgreement, public testing::WithParamInterface<WalkCase> {
public:
    int Pick(int n) { return int(rng() % uint32_t(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    double Between(double lo, double hi) { return lo + (hi - lo) * double(rng() % 1000) / 999.0; }

    // A length as the user types it: in the unit shown, with its decimals.
    wxString Typed(double mm) const { return orvane::FormatLength(mm, doc.GetUnit(), doc.decimals); }
    double TypedMm(double mm) const
    {
        return orvane::ReadLengthText(Typed(mm), doc.GetUnit(), doc.decimals);
    }
    // The narrowest roll across the cutter that a model of the walk or a typed roll can have.
    static constexpr double kNarrowest = 584;
    // The message boxes of the step under way.
    StepMessages* stepMessages = nullptr;

    std::vector<Model> Models() const
    {
        if (std::string(cutterModel.manufacturer) == "Roland")
            return std::vector<Model>(std::begin(kRolandModels), std::end(kRolandModels));
        return std::vector<Model>(std::begin(kGenericModels), std::end(kGenericModels));
    }
    double MaxWidthOf(const wxString& name) const
    {
        for (const Model& m : Models())
            if (name == m.name)
                return m.maxWidth;
        return 0;
    }

    // ---- the steps; each says what it did and which stored keys it may change ----

    std::string CutterStep(std::set<std::string>& may)
    {
        const bool pickModel = Chance(50), turn = Chance(50);
        const int end = Pick(10);   // 0-5 OK, 6-7 Cancel, 8-9 Calibrate
        // Another model than the one chosen (the list takes a pick of the chosen entry as no pick).
        std::vector<Model> others;
        for (const Model& m : Models())
            if (frame->plotterName != m.name)
                others.push_back(m);
        const Model model = others[size_t(Pick(int(others.size())))];
        const int rotate = Pick(2);
        const float rollBefore[2] = {doc.rollSize[0], doc.rollSize[1]}, tileBefore[2] = {doc.segmSize[0], doc.segmSize[1]};
        const int rotateBefore = frame->rotate90;
        double fedBefore = 0, alongBefore = 0;
        guitest::ConfigKey("MediaFedAlong").ToCDouble(&fedBefore);
        guitest::ConfigKey("FolieOffsetX").ToCDouble(&alongBefore);
        std::string what = "cutter dialog:";
        bool calibrated = false;
        guitest::InModal<calibcutter> calibration([&](calibcutter& c) {
            calibrated = true;
            guitest::ClickToEnd(c, ID_CALIB_CANCEL);
        });
        CutterDialog([&](dlgplotter& d) {
            if (pickModel) {
                PickModel(d, model.name);
                what += std::string(" model ") + model.name;
            }
            // A model brings its own rotation: the user sets the one wanted after it.
            if (turn || pickModel) {
                PickRotation(d, rotate);
                what += " rotation " + std::to_string(rotate);
            }
            const int button = end < 6 ? ID_PLOTTER_OK : end < 8 ? ID_PLOTTER_CANCEL : ID_PLOTTER_CALIBRATE;
            what += end < 6 ? " OK" : end < 8 ? " Cancel" : " Calibrate";
            ClickOn(d.FindWindow(button));
            Pump(3000, [&] { return !d.IsModal() && (button != ID_PLOTTER_CALIBRATE || calibrated); });
        });
        if (end >= 6 && end < 8) {
            EXPECT_EQ(frame->rotate90, rotateBefore) << what;
            EXPECT_EQ(doc.rollSize[0], rollBefore[0]) << what;
            EXPECT_EQ(doc.segmSize[1], tileBefore[1]) << what;
            return what;
        }
        EXPECT_EQ(calibrated, end >= 8) << what;
        if (pickModel) {
            // The model's own keys come with it; the port stays.
            for (const char* k : {"PlotterName", "Rotate90", "VendorID", "ProductID", "KnifeCompValue", "RollBackX",
                                  "RollBackY", "LaserXOffset", "LaserYOffset", "LaserRegmarkSize",
                                  "CalibrationXratio", "CalibrationYratio", "OptimizeData", "CurveResolution",
                                  "Baud", "Parity", "Databit", "Stopbit", "Hardware", "DTR", "DSR", "RTS", "CTS",
                                  "ForceMove", "ShowFeedDialog", "UseSpooling", "RollSizeX", "RollSizeY", "SegmSizeX",
                                  "SegmSizeY"})
                may.insert(k);
            // Another cutter takes the roll on: what the last one's page feeds used of it counts in
            // the offset along.
            for (const char* k : {"FolieOffsetX", "MediaClearAlong", "MediaFedAlong", "MediaHeadAlong",
                                  "MediaWorkAlong", "MediaWorkAcross", "MediaWorkAcrossFrom"})
                may.insert(k);
            double fed = -1, offset = -1;
            guitest::ConfigKey("MediaFedAlong").ToCDouble(&fed);
            guitest::ConfigKey("FolieOffsetX").ToCDouble(&offset);
            EXPECT_DOUBLE_EQ(fed, 0) << what;
            EXPECT_NEAR(offset, alongBefore + fedBefore, 0.005) << what << ": one number for the roll";
            EXPECT_EQ(frame->plotterName, model.name) << what;
            const double across = model.maxWidth, along = agree::kMaxLength;
            EXPECT_FLOAT_EQ(doc.rollSize[0], float(rotate ? along : across)) << what << ": the model's roll";
            EXPECT_FLOAT_EQ(doc.rollSize[1], float(rotate ? across : along)) << what;
            if (!doc.lockedTilesize) {
                // With room for the weed frame on both sides.
                const float frameRoom = float(2 * doc.weedFrameDistans);
                EXPECT_FLOAT_EQ(doc.segmSize[0], doc.rollSize[0] - frameRoom) << what << ": the tile follows the roll";
                EXPECT_FLOAT_EQ(doc.segmSize[1], doc.rollSize[1] - frameRoom) << what;
            }
        } else if (turn) {
            // The roll and tile sizes are stored with "Rotate90", in its axes.
            may.insert({"Rotate90", "RollSizeX", "RollSizeY", "SegmSizeX", "SegmSizeY"});
            if (rotate != rotateBefore) {
                EXPECT_EQ(doc.rollSize[0], rollBefore[1]) << what << ": the same roll turned";
                EXPECT_EQ(doc.segmSize[0], tileBefore[1]) << what << ": the same tile turned";
            }
        }
        EXPECT_EQ(frame->rotate90, (turn || pickModel) ? rotate : rotateBefore) << what;
        return what;
    }

    std::string PreferencesStep(std::set<std::string>& may)
    {
        const bool changeUnit = Chance(50), typeMark = Chance(40), ok = Chance(75);
        const int unit = Pick(3);
        const double mark = double(Pick(30) + 2);
        const int unitBefore = doc.GetUnit();
        std::string what = "preferences:";
        double typedMark = -1;
        EXPECT_TRUE(InDialog<dlgsettings>(frame->GetMainToolBar(), ID_PREFERENCES, [&](dlgsettings& d) {
            EXPECT_EQ(static_cast<wxChoice*>(d.FindWindow(ID_SETTINGS_UNITS))->GetSelection(), unitBefore)
                << "the dialog's unit is the window's";
            if (changeUnit) {
                agree::Choose(agree::ChoiceIn(&d, ID_SETTINGS_UNITS), unit);
                what += " unit " + std::to_string(unit);
            }
            if (typeMark) {
                wxWindow* field = d.FindWindow(ID_SETTINGS_LASERMARK);
                if (auto* book = dynamic_cast<wxBookCtrlBase*>(d.FindWindow(ID_SETTINGS_BOOK)))
                    book->SetSelection(0);
                Pump(3000, [&] { return field && field->IsShownOnScreen(); });
                const int shown = changeUnit ? unit : unitBefore;
                const wxString text = orvane::FormatLength(mark, shown, setup::DisplayDecimals(shown));
                TypeInto(field, text.utf8_str(), WXK_TAB);
                typedMark = orvane::ReadLengthText(text, shown, setup::DisplayDecimals(shown));
                what += " mark size " + text.ToStdString();
            }
            what += ok ? " OK" : " Cancel";
            guitest::ClickToEnd(d, ok ? ID_SETTINGS_OK : ID_SETTINGS_CANCEL);
        })) << what;
        if (!ok) {
            EXPECT_EQ(doc.GetUnit(), unitBefore) << what;
            return what;
        }
        if (changeUnit)
            may.insert("MetricsType");
        if (typeMark) {
            may.insert("LaserRegmarkSize");
            double stored = 0;
            guitest::ConfigKey("LaserRegmarkSize").ToCDouble(&stored);
            // In the unit typed: inch keeps more than the hundredths of a millimetre.
            EXPECT_NEAR(stored, typedMark, 0.002) << what;
        }
        EXPECT_EQ(doc.GetUnit(), changeUnit ? unit : unitBefore) << what;
        return what;
    }

    std::string TilingStep(std::set<std::string>& may)
    {
        const bool typeX = Chance(50), typeY = Chance(50), overlap = Chance(20), lock = Chance(25), ok = Chance(75);
        const double across = doc.rollSize[frame->rotate90 ? 1 : 0];
        // Mostly tiles smaller than the sign, so that it is cut in several.
        const double tx = Between(60, std::min(Chance(70) ? 250.0 : 500.0, frame->rotate90 ? 2000.0 : across));
        const double ty = Between(60, std::min(Chance(70) ? 120.0 : 500.0, frame->rotate90 ? across : 2000.0));
        const double lap = double(Pick(4));
        const float tileBefore[2] = {doc.segmSize[0], doc.segmSize[1]};
        const uint8_t lockBefore = doc.lockedTilesize;
        std::string what = "tiling dialog:";
        EXPECT_TRUE(InDialog<dlgsegment>(Window(10051), 0, [&](dlgsegment& d) {
            EXPECT_EQ(static_cast<wxCheckBox*>(d.FindWindow(ID_SEGMENT_LOCKED))->GetValue(), lockBefore != 0)
                << "the dialog shows the lock in use";
            if (typeX) {
                TypeInto(d.FindWindow(ID_SEGMENT_WIDTH), Typed(tx).utf8_str());
                what += " X " + Typed(tx).ToStdString();
            }
            if (typeY) {
                TypeInto(d.FindWindow(ID_SEGMENT_HEIGHT), Typed(ty).utf8_str());
                what += " Y " + Typed(ty).ToStdString();
            }
            if (overlap) {
                TypeInto(d.FindWindow(ID_SEGMENT_OVERLAPX), Typed(lap).utf8_str());
                what += " overlap " + Typed(lap).ToStdString();
            }
            if (lock) {
                ClickOn(d.FindWindow(ID_SEGMENT_LOCKED), wxPoint(8, 8));
                what += " lock";
            }
            what += ok ? " OK" : " Cancel";
            guitest::ClickToEnd(d, ok ? ID_SEGMENT_OK : ID_SEGMENT_CANCEL);
        })) << what;
        if (!ok) {
            EXPECT_EQ(doc.segmSize[0], tileBefore[0]) << what;
            EXPECT_EQ(doc.lockedTilesize, lockBefore) << what;
            return what;
        }
        if (overlap)
            may.insert({"OverlapX", "OverlapY"});
        if (lock)
            may.insert("LockedTilesize");
        may.insert({"SegmSizeX", "SegmSizeY"});
        if (typeX)
            EXPECT_NEAR(doc.segmSize[0], TypedMm(tx), 1e-3) << what;
        if (typeY)
            EXPECT_NEAR(doc.segmSize[1], TypedMm(ty), 1e-3) << what;
        EXPECT_EQ(doc.lockedTilesize != 0, lock ? !lockBefore : lockBefore != 0) << what;
        return what;
    }

    // Everything measured in the measure tool: a click on the drawing gives it the keyboard, then
    // Control+A.
    void MeasureAll()
    {
        ClickTool(frame->GetToolsToolBar(), 10026);
        wxWindow* area = frame->GetWorkArea();
        ClickOn(area, wxPoint(area->GetClientSize().x - 12, area->GetClientSize().y - 12));
        PressKey('A', wxMOD_CONTROL);
        Pump(3000, [&] { return std::abs(doc.measuredSize[0] - doc.size[0]) < 0.01; });
        EXPECT_NEAR(doc.measuredSize[0], doc.size[0], 0.01) << "everything measured";
    }

    // A new width typed into a sizing dialog (the size-and-scale dialog from the panel's measure
    // button, the sign-size dialog from its size button), ended with OK or Cancel: the sign takes
    // the width only on OK.
    template <class D>
    std::string WidthStep(const std::string& name, int opener, int field, int ok, int cancel)
    {
        const double w = Between(100, 450);
        const bool take = Chance(75);
        const float before = doc.size[0];
        std::string what = name + ": width " + Typed(w).ToStdString() + (take ? " OK" : " Cancel");
        EXPECT_TRUE(InDialog<D>(Window(opener), 0, [&](D& d) {
            TypeInto(d.FindWindow(field), Typed(w).utf8_str());
            guitest::ClickToEnd(d, take ? ok : cancel);
        })) << what;
        EXPECT_NEAR(doc.size[0], take ? TypedMm(w) : before, 0.05) << what;
        return what;
    }
    std::string SizeScaleStep(std::set<std::string>&)
    {
        // The measure of the whole sign is the width the dialog changes.
        MeasureAll();
        return WidthStep<dlgmetric>("size and scale", 10042, ID_METRIC_NEWWIDTH, ID_METRIC_OK, ID_METRIC_CANCEL);
    }
    std::string SignSizeStep(std::set<std::string>&)
    {
        return WidthStep<dlgsignsize>("sign size", 10033, ID_SIGN_WIDTH, ID_SIGN_OK, ID_SIGN_CANCEL);
    }

    std::string UnitsStep(std::set<std::string>& may)
    {
        const int before = doc.GetUnit();
        ClickOn(Window(ID_UNITS));
        may.insert("MetricsType");
        EXPECT_EQ(doc.GetUnit(), (before + 1) % 3);
        return "units button";
    }

    std::string LockStep(std::set<std::string>& may)
    {
        const uint8_t before = doc.lockedTilesize;
        ClickOn(Window(10057), wxPoint(8, 8));
        may.insert("LockedTilesize");
        EXPECT_EQ(doc.lockedTilesize, before ? 0 : 1);
        return before ? "lock off" : "lock on";
    }

    // A size typed into a pair of the panel and left one of the four ways.
    std::string TypedStep(std::set<std::string>& may)
    {
        std::vector<int> pairs = {0, 3};
        if (Window(10053)->IsEnabled() && !doc.lockedTilesize)
            pairs.push_back(2);
        if (Window(10045)->IsEnabled())
            pairs.push_back(1);
        const int pair = pairs[size_t(Pick(int(pairs.size())))];
        const int field = orvane::kPanelFieldPairs[pair][Pick(2)];
        const bool height = field == orvane::kPanelFieldPairs[pair][0];
        const bool rot = frame->rotate90 != 0;
        // The sign and the tiles stay within the narrowest roll across; a roll stays wider than them.
        double mm = 0;
        switch (pair) {
        case 0: mm = height ? Between(40, 160) : Between(100, 450); break;
        case 1: mm = height ? Between(40, 160) : Between(100, 450); break;
        case 2: mm = Between(60, Chance(70) ? (height ? 120 : 250) : 500); break;
        default: mm = (field == 10061) == rot ? Between(1000, 30000) : Between(kNarrowest, 1400); break;
        }
        // A tile or roll size typed is stored at once.
        if (pair >= 2)
            may.insert({"SegmSizeX", "SegmSizeY"});
        if (pair == 3)
            may.insert({"RollSizeX", "RollSizeY"});
        const int how = Pick(4);
        static const char* const ways[] = {"Enter", "Tab", "a click on the drawing", "a menu command"};
        std::string what = "typed " + Typed(mm).ToStdString() + " into " + std::to_string(field) + ", left by " +
                           ways[how];
        // A roll wider than the cutter cuts is taken as loaded; its tiles stay inside what it cuts.
        if (pair == 3 && (field == 10061) != rot && frame->cutterMaxWidth > 0 &&
            TypedMm(mm) > frame->cutterMaxWidth + 0.05)
            what += " (wider than the cutter cuts)";
        const float sizeBefore[2] = {doc.size[0], doc.size[1]};
        const float measuredBefore = doc.measuredSize[field == 10044 ? 1 : 0];
        TypeInto(Field(field), Typed(mm).utf8_str());
        switch (how) {
        case 0: PressKey(WXK_RETURN); break;
        case 1:
            // Out of the pair: from its first field the partner comes first.
            PressKey(WXK_TAB);
            if (height)
                PressKey(WXK_TAB);
            break;
        case 2: {
            wxWindow* area = frame->GetWorkArea();
            ClickOn(area, wxPoint(area->GetClientSize().x - 12, area->GetClientSize().y - 12));
            break;
        }
        default: Menu(1413); break;
        }
        Pump(150);
        const double typed = TypedMm(mm);
        switch (pair) {
        case 0:
            // The partner that followed the typing is taken as shown, rounded; the typed side keeps
            // the drawing's proportions with it.
            EXPECT_NEAR(doc.size[height ? 1 : 0], typed, 0.01) << what;
            break;
        case 1: {
            // The sign scales by the measure typed against the measure shown.
            const double f = typed / measuredBefore;
            EXPECT_NEAR(doc.size[height ? 1 : 0], sizeBefore[height ? 1 : 0] * f, 0.01) << what;
            break;
        }
        case 2:
            EXPECT_NEAR(doc.segmSize[height ? 1 : 0], typed, 1e-3) << what;
            break;
        default:
            EXPECT_NEAR(doc.rollSize[field == 10061 ? 0 : 1], typed, 1e-3) << what;
            if (!doc.lockedTilesize) {
                // To a tenth of a millimetre, with room for the weed frame on both sides, and across
                // the feed inside what the cutter cuts.
                const double frameRoom = 2 * doc.weedFrameDistans;
                for (int i : {0, 1}) {
                    double usable = doc.rollSize[i];
                    if (i == (rot ? 1 : 0) && frame->cutterMaxWidth > 0)
                        usable = std::min(usable, frame->cutterMaxWidth);
                    EXPECT_NEAR(doc.segmSize[i], usable - frameRoom, 0.05) << what << ": the tile follows the roll";
                }
            }
            break;
        }
        return what;
    }

    std::mt19937 rng;
};

TEST_P(SettingsWalk, ThePanelTheTilesTheCutAndTheStoredSettingsAgree)
{
    const WalkCase& c = GetParam();
    rng.seed(c.seed);
    Start(c.cutter);
    ExpectAgreement("opened");
    using StepFn = std::string (SettingsWalk::*)(std::set<std::string>&);
    const StepFn steps[] = {&SettingsWalk::CutterStep,   &SettingsWalk::PreferencesStep, &SettingsWalk::TilingStep,
                            &SettingsWalk::SizeScaleStep, &SettingsWalk::SignSizeStep,    &SettingsWalk::UnitsStep,
                            &SettingsWalk::LockStep,      &SettingsWalk::TypedStep,       &SettingsWalk::TypedStep};
    std::string done;
    for (int step = 0; step < 20 && !HasFailure(); ++step) {
        const agree::Stored before = agree::ReadStored();
        std::set<std::string> may;
        std::string what;
        {
            StepMessages messages(Chance(50));
            stepMessages = &messages;
            what = (this->*steps[Pick(int(std::size(steps)))])(may);
            stepMessages = nullptr;
            EXPECT_TRUE(messages.unexpected.empty()) << what << ": told " << messages.unexpected.front();
        }
        done += "\n  " + std::to_string(step) + ": " + what;
        SCOPED_TRACE("steps so far:" + done);
        std::set<std::string> changed = agree::Changed(before, agree::ReadStored());
        for (const std::string& k : may)
            changed.erase(k);
        EXPECT_EQ(agree::Join(changed), "") << "stored values the step did not change";
        ExpectAgreement(what);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walks, SettingsWalk,
    testing::Values(WalkCase{{"Roland", "Roland GX-300", 0, 737}, 50101}, WalkCase{{"Roland", "Roland GX-24", 1, 584}, 50102},
                    WalkCase{{"Generic", "HP-GL cutter 600 mm", 1, 600}, 50103},
                    WalkCase{{"Generic", "HP-GL cutter 1200 mm", 0, 1200}, 50104}),
    [](const testing::TestParamInfo<WalkCase>& i) { return agree::Name(i.param.cutter); });

}  // namespace
