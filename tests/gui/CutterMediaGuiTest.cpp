// The roll and tile sizes with the cutter's "Rotate90": the tile size the user typed survives a
// restart and a turn in the Cutter dialog, and "config.xml" holds the sizes in the axes of the
// stored "Rotate90" from the moment the dialog's OK stores it, so that a program ended without a
// word (a kill) starts again with the roll the right way round.
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "cutting/cSegments.h"
#include "document/ModeWords.h"
#include "dialogs/settings/dlgplotter.h"
#include "frame/ColorToolBar.h"
#include "frame/cGui.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

using guitest::TypeInto;

namespace {

// The Cutter dialog turning the drawing on the cutter ("0 deg" or "90 deg"), or picking another
// model of the same manufacturer, and OK.
class CutterPick : public wxExpectModalBase<dlgplotter, CutterPick> {
public:
    CutterPick(const char* rotation, const char* model = nullptr) : rotation(rotation), model(model) {}

protected:
    int OnInvoked(dlgplotter* d) const override
    {
        auto pick = [d](int id, const wxString& text) {
            auto* c = static_cast<wxChoice*>(d->FindWindow(id));
            EXPECT_TRUE(c && c->SetStringSelection(text)) << text;
            wxCommandEvent e(wxEVT_CHOICE, id);
            e.SetEventObject(c);
            e.SetInt(c->GetSelection());
            e.SetString(text);
            c->GetEventHandler()->ProcessEvent(e);
        };
        if (model)
            pick(ID_PLOTTER_MODEL, model);
        if (rotation)
            pick(ID_PLOTTER_ROTATION, rotation);
        EXPECT_TRUE(d->ReadControls());
        return model ? 2 : 1;
    }
    const char* rotation;
    const char* model;
};

class CutterMedia : public testing::TestWithParam<bool> {
protected:
    bool Turned() const { return GetParam(); }
    void SetUp() override
    {
        wxGetEnv("TMPDIR", &oldTmp);
        // The roll 5 m along the feed and 600 mm across it, in the axes "Rotate90" gives them,
        // with tiles of its size.
        const char* x = Turned() ? "5000" : "600";
        const char* y = Turned() ? "600" : "5000";
        home = guitest::CutterHome({{"Rotate90", Turned() ? "1" : "0"}, {"RollSizeX", x}, {"RollSizeY", y},
                                    {"SegmSizeX", x}, {"SegmSizeY", y}});
        Start();
    }
    void TearDown() override
    {
        program.reset();
        doc.reset();
        wxSetEnv("TMPDIR", oldTmp);
    }
    void Start()
    {
        doc = std::make_unique<cDocument>();
        program = std::make_unique<guitest::Program>(*doc);
        frame = program->frame;
    }
    // Started as "orvane FILE" (the start document when FILE is empty).
    void StartWith(const wxString& file)
    {
        doc = std::make_unique<cDocument>();
        program = std::make_unique<guitest::Program>(*doc, guitest::Program::StartDocument{file});
        frame = program->frame;
        ASSERT_TRUE(program->opened) << file;
    }
    // The program ended and started again on the same settings, its own way (Quit) or not, as
    // "orvane FILE".
    void RestartWith(bool clean, const wxString& file)
    {
        End(clean);
        StartWith(file);
    }
    void End(bool clean)
    {
        if (!clean) {
            // What a program killed now leaves: the settings on disk as they are, no exit of its own.
            const wxString saved = home + "/killed.xml";
            ASSERT_TRUE(wxCopyFile(home + "/config.xml", saved, true));
            program.reset();
            ASSERT_TRUE(wxCopyFile(saved, home + "/config.xml", true));
        } else {
            program.reset();
        }
        doc.reset();
    }
    // The program ended and started again on the same settings, its own way (Quit) or not.
    void Restart(bool clean)
    {
        End(clean);
        Start();
    }
    void Open(const wxString& path)
    {
        ASSERT_EQ(doc->OpenFile(path), 1) << path;
        frame->RefreshAll();
    }
    wxTextCtrl* PanelField(int id) { return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, frame)); }
    std::vector<std::vector<float>> Tiles()
    {
        std::vector<std::vector<float>> t;
        cSegments* s = doc->GetSegments();
        for (int64_t i = 0; i < s->GetTileCount(); ++i) {
            const float* r = s->GetTileRects()[i];
            t.push_back({r[0], r[1], r[2], r[3]});
        }
        return t;
    }
    void Turn(const char* rotation)
    {
        wxCommandEvent settings(wxEVT_MENU, ID_CUTTER_SETTINGS);
        wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(settings), CutterPick(rotation));
        guitest::Pump(200);
    }
    // The keys of "config.xml" against the document's sizes, in the axes of the stored "Rotate90".
    void ExpectStoredAsInUse(int rotate90)
    {
        EXPECT_EQ(guitest::ConfigKey("Rotate90"), wxString::Format("%d", rotate90));
        auto stored = [](const char* key) { return wxAtof(guitest::ConfigKey(key)); };
        EXPECT_NEAR(stored("RollSizeX"), doc->rollSize[0], 1e-3);
        EXPECT_NEAR(stored("RollSizeY"), doc->rollSize[1], 1e-3);
        EXPECT_NEAR(stored("SegmSizeX"), doc->segmSize[0], 1e-3);
        EXPECT_NEAR(stored("SegmSizeY"), doc->segmSize[1], 1e-3);
    }
    void ClickTool(int id) { guitest::ClickColourBarTool(frame, id); }
    // The sign opened, 900 mm wide, with tiles of 298 x 313 mm typed into the side panel with every
    // colour shown, saved as "sign.ov"; its path.
    wxString SignWithTypedTiles(const wxString& svg)
    {
        Open(svg);
        TypeInto(PanelField(10035), "900", WXK_RETURN);
        TypeInto(PanelField(10054), "298");
        TypeInto(PanelField(10053), "313", WXK_RETURN);
        EXPECT_GT(Tiles().size(), 2u);
        const wxString path = home + "/sign.ov";
        EXPECT_EQ(doc->WriteDocument(path), 1);
        return path;
    }
    // The colour button of black, the letters' colour.
    int Black()
    {
        for (int i = 0; i < doc->GetColourCount(); ++i)
            if ((doc->GetColourEntry(i)->colour & 0xffffff) == 0)
                return ID_COLOUR_BUTTON + i;
        return ID_COLOUR_BUTTON;
    }
    // Every tile no larger than the tile size, and the tiles over the whole drawing.
    testing::AssertionResult TilesFit()
    {
        cSegments* s = doc->GetSegments();
        for (int32_t i = 0; i < int32_t(s->GetTileCount()); ++i)
            if (s->IsColumnTooWide(i) || s->IsRowTooHigh(i))
                return testing::AssertionFailure() << "tile " << i << " is larger than " << doc->segmSize[0] << " x "
                                                   << doc->segmSize[1] << " mm";
        const std::array<float, 4> e = s->TilesExtent();
        const float* r = doc->GetRange();
        for (int i = 0; i < 4; ++i)
            if (e[size_t(i)] != r[i])
                return testing::AssertionFailure() << "the tiles do not cover the drawing";
        return testing::AssertionSuccess();
    }

    wxString home, oldTmp;
    std::unique_ptr<cDocument> doc;
    std::unique_ptr<guitest::Program> program;
    cGui* frame = nullptr;
};

// Tiles of 313 x 298 mm typed for a sign 900 mm wide, for all colours and for the black letters
// alone, saved, the program quit and started again on the saved sign: the tiles are as saved; the
// drawing turned on the cutter in the Cutter dialog, each tile keeps its length and width (its sides
// change axes) and the sign is cut in pieces of it, with every colour and with black alone.
TEST_P(CutterMedia, ATurnInTheCutterDialogAfterARestartKeepsTheTypedTileSize)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    TypeInto(PanelField(10035), "900", WXK_RETURN);
    ClickTool(Black());
    TypeInto(PanelField(10054), "313");
    TypeInto(PanelField(10053), "298", WXK_RETURN);
    const auto black = Tiles();
    ClickTool(ID_ALLCOLOURS);
    TypeInto(PanelField(10054), "313");
    TypeInto(PanelField(10053), "298", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc->segmSize[0], 313);
    ASSERT_FLOAT_EQ(doc->segmSize[1], 298);
    const auto laid = Tiles();
    ASSERT_GT(laid.size(), 2u);
    const wxString path = home + "/sign.ov";
    ASSERT_EQ(doc->WriteDocument(path), 1);

    Restart(true);
    Open(path);
    EXPECT_EQ(Tiles(), laid);
    ASSERT_FLOAT_EQ(doc->segmSize[0], 313);
    ASSERT_FLOAT_EQ(doc->segmSize[1], 298);
    const float roll[2] = {doc->rollSize[0], doc->rollSize[1]};

    guitest::MessageRecorder messages;
    Turn(Turned() ? "0 deg" : "90 deg");
    EXPECT_FLOAT_EQ(doc->segmSize[0], 298);
    EXPECT_FLOAT_EQ(doc->segmSize[1], 313);
    EXPECT_FLOAT_EQ(doc->rollSize[0], roll[1]);
    EXPECT_FLOAT_EQ(doc->rollSize[1], roll[0]);
    EXPECT_GT(Tiles().size(), 2u) << "the sign is cut in pieces of the tile";
    EXPECT_TRUE(TilesFit());
    ClickTool(Black());
    EXPECT_FLOAT_EQ(doc->segmSize[0], 298) << "black alone";
    EXPECT_FLOAT_EQ(doc->segmSize[1], 313) << "black alone";
    EXPECT_GT(Tiles().size(), 2u) << "black alone";
    EXPECT_TRUE(TilesFit()) << "black alone";
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    // And back: the tiles of the start again.
    Turn(Turned() ? "90 deg" : "0 deg");
    EXPECT_EQ(Tiles(), black);
    ClickTool(ID_ALLCOLOURS);
    EXPECT_FLOAT_EQ(doc->segmSize[0], 313);
    EXPECT_FLOAT_EQ(doc->segmSize[1], 298);
    EXPECT_EQ(Tiles(), laid);
}

// Tiles of 298 x 313 mm typed with every colour shown, the sign saved and the program ended; started
// again as "orvane sign.ov", "orvane sign.svg" or with no file and the sign then opened, a sign size
// typed lays the sign out in tiles of the typed size, and nothing is said: no edit of the user's was
// there to lose.
TEST_P(CutterMedia, ATypedTileSizeLaysOutTheSignAfterARestart)
{
    const wxString svg = guitest::Fixture("svg/letters-colours.svg");
    const wxString path = SignWithTypedTiles(svg);
    enum Start { WithOv, WithSvg, WithoutFile };
    for (const Start start : {WithOv, WithSvg, WithoutFile})
        for (const bool clean : {true, false}) {
            const char* name[] = {"orvane sign.ov", "orvane sign.svg", "orvane, then Open"};
            SCOPED_TRACE(std::string(name[start]) + (clean ? ", quit" : ", killed"));
            RestartWith(clean, start == WithOv ? path : start == WithSvg ? svg : wxString());
            if (start == WithoutFile)
                Open(path);
            if (start == WithSvg)
                TypeInto(PanelField(10035), "900", WXK_RETURN);
            EXPECT_FLOAT_EQ(doc->segmSize[0], 298);
            EXPECT_FLOAT_EQ(doc->segmSize[1], 313);
            EXPECT_NEAR(wxAtof(PanelField(10054)->GetValue()), 298, 1e-3);
            guitest::MessageRecorder messages;
            TypeInto(PanelField(10035), clean ? "401" : "650", WXK_RETURN);
            EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
            EXPECT_FLOAT_EQ(doc->segmSize[0], 298);
            EXPECT_FLOAT_EQ(doc->segmSize[1], 313);
            EXPECT_GT(Tiles().size(), 1u) << "the sign is cut in pieces of the typed tile";
            EXPECT_TRUE(TilesFit());
            EXPECT_NEAR(wxAtof(guitest::ConfigKey("SegmSizeX")), 298, 1e-3);
            EXPECT_NEAR(wxAtof(guitest::ConfigKey("SegmSizeY")), 313, 1e-3);
            ASSERT_EQ(doc->WriteDocument(path), 1);
        }
}

// The same after a restart as "orvane sign.ov": the Cutter dialog's OK with nothing changed stores
// the typed tile size, not the roll, and the sign goes on being laid out in tiles of it.
TEST_P(CutterMedia, TheCutterDialogsOkWithNothingChangedAfterARestartKeepsTheTypedTileSize)
{
    const wxString svg = guitest::Fixture("svg/letters-colours.svg");
    const wxString path = SignWithTypedTiles(svg);
    for (const wxString& start : {path, svg}) {
        SCOPED_TRACE("orvane " + start.AfterLast('/').ToStdString());
        RestartWith(true, start);
        TypeInto(PanelField(10035), "900", WXK_RETURN);
        const float roll[2] = {doc->rollSize[0], doc->rollSize[1]};
        Turn(nullptr);
        ExpectStoredAsInUse(Turned() ? 1 : 0);
        EXPECT_NEAR(wxAtof(guitest::ConfigKey("SegmSizeX")), 298, 1e-3);
        EXPECT_NEAR(wxAtof(guitest::ConfigKey("SegmSizeY")), 313, 1e-3);
        EXPECT_FLOAT_EQ(doc->rollSize[0], roll[0]);
        EXPECT_FLOAT_EQ(doc->rollSize[1], roll[1]);
        EXPECT_NEAR(wxAtof(PanelField(10054)->GetValue()), 298, 1e-3);
        EXPECT_NEAR(wxAtof(PanelField(10053)->GetValue()), 313, 1e-3);
        guitest::MessageRecorder messages;
        TypeInto(PanelField(10035), "401", WXK_RETURN);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        EXPECT_GT(Tiles().size(), 1u);
        EXPECT_TRUE(TilesFit());
    }
    // And once more after the next start, without a file.
    RestartWith(true, wxString());
    EXPECT_FLOAT_EQ(doc->segmSize[0], 298);
    EXPECT_FLOAT_EQ(doc->segmSize[1], 313);
}

// The Cutter dialog's OK stores "Rotate90" and the roll and tile sizes in its axes together; a
// roll or tile size typed into the side panel is stored at once. A program killed after either
// starts again with the media the right way round.
TEST_P(CutterMedia, TheRollAndTileSizesAreStoredWithTheRotation)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    TypeInto(PanelField(10054), "313");
    TypeInto(PanelField(10053), "298", WXK_RETURN);
    ExpectStoredAsInUse(Turned() ? 1 : 0);
    Turn(Turned() ? "0 deg" : "90 deg");
    ExpectStoredAsInUse(Turned() ? 0 : 1);
    const float roll[2] = {doc->rollSize[0], doc->rollSize[1]}, tile[2] = {doc->segmSize[0], doc->segmSize[1]};

    Restart(false);
    EXPECT_EQ(frame->rotate90, Turned() ? 0 : 1);
    EXPECT_FLOAT_EQ(doc->rollSize[0], roll[0]);
    EXPECT_FLOAT_EQ(doc->rollSize[1], roll[1]);
    EXPECT_FLOAT_EQ(doc->segmSize[0], tile[0]);
    EXPECT_FLOAT_EQ(doc->segmSize[1], tile[1]);
}

// A tile switched off with black alone shown, then a roll size typed into the side panel with every
// colour shown: every combination's tiles are laid out for the tile size of the new roll, and the
// user is told at once that black's edited tiles went; showing black afterwards says nothing.
TEST_P(CutterMedia, ARollSizeTypedLaysOutEveryCombinationAndSaysWhereEditsGo)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    TypeInto(PanelField(10035), "900", WXK_RETURN);
    ClickTool(Black());
    TypeInto(PanelField(10054), "313");
    TypeInto(PanelField(10053), "298", WXK_RETURN);
    ASSERT_GT(Tiles().size(), 2u);
    const float* t = doc->GetSegments()->GetTileRects()[0];
    doc->SetModeWord1(M0_TILE_ONOFF);
    wxWindow* area = frame->GetWorkArea();
    const int h = area->GetClientSize().y;
    guitest::ClickOn(area, wxPoint(int(doc->DocToDeviceX((t[0] + t[2]) / 2)), h - 1 - int(doc->DocToDeviceY((t[1] + t[3]) / 2))));
    ASSERT_NE(doc->GetSegments()->GetTileFlags()[0] & TILE_NOT_CUT, 0) << "the tile is off";
    doc->SetModeWord1(M0_SELECT);
    ClickTool(ID_ALLCOLOURS);

    guitest::MessageRecorder messages;
    TypeInto(PanelField(10061), "400", WXK_RETURN);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("laid out anew"), std::string::npos) << messages.shown[0];
    const std::array<float, 2> tile = doc->CalcSegmentSize();
    EXPECT_FLOAT_EQ(doc->segmSize[0], tile[0]);
    EXPECT_TRUE(TilesFit());
    messages.shown.clear();
    ClickTool(Black());
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_FLOAT_EQ(doc->segmSize[0], tile[0]);
    EXPECT_FLOAT_EQ(doc->segmSize[1], tile[1]);
    EXPECT_TRUE(TilesFit());
    for (int64_t i = 0; i < doc->GetSegments()->GetTileCount(); ++i)
        EXPECT_EQ(doc->GetSegments()->GetTileFlags()[i] & TILE_SKIP, 0);
}

// A roll wider than the cutter cuts (4000 mm or a 24-inch vinyl on the 600 mm model), typed into
// the side panel's width field: taken as loaded, without a word, and stored; the tiles the program
// lays out stay inside what the model cuts, with their weed frame. A narrower one is taken the
// same way, its tiles the roll's.
TEST_P(CutterMedia, ARollWiderThanTheCutterIsTakenAndItsTilesStayInsideWhatItCuts)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    const int across = Turned() ? 1 : 0;
    wxTextCtrl* width = PanelField(Turned() ? 10060 : 10061);
    ASSERT_EQ(width->GetValue(), "600.00");
    for (const double taken : {4000.0, 609.6, 600.0, 450.0}) {
        SCOPED_TRACE(taken);
        guitest::MessageRecorder messages;
        TypeInto(width, wxString::FromCDouble(taken, 2).utf8_str(), WXK_RETURN);
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
        EXPECT_FLOAT_EQ(doc->rollSize[across], float(taken));
        EXPECT_EQ(width->GetValue(), wxString::FromCDouble(taken, 2));
        EXPECT_NEAR(doc->segmSize[across], std::min(taken, 600.0) - 2 * doc->weedFrameDistans, 0.05)
            << "the tiles stay inside the 600 mm the model cuts, with their frame";
        ExpectStoredAsInUse(across);
    }
}

INSTANTIATE_TEST_SUITE_P(Rotate90, CutterMedia, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

}  // namespace
