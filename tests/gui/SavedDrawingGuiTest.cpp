// A drawing saved with "Save as" and opened again with "Open", in the same window and in a program
// started afresh, cuts byte for byte as before it was saved, on a network cutter: tiles of a typed
// size, "Fit area" on and one colour shown, both "Rotate90" values.
#include "CutterFrameTest.h"
#include "LoopbackCutter.h"
#include "dialogs/cut/dlgcut.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/testing.h>
#include <wx/filefn.h>

namespace {

class SavedDrawing : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    Keys ExtraKeys() const override
    {
        return {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                {"TcpPort", std::to_string(cutter.port)}, {"Rotate90", GetParam() ? "1" : "0"},
                {"ShowFeedDialog", "0"}, {"NumCopies", "1"}};
    }
    // The Cut command, closed with Cut: what the cutter got for it.
    std::string CutOnce(cGui* window)
    {
        const size_t before = cutter.SoFar().size();
        wxCommandEvent e(wxEVT_MENU, ID_CUT);
        e.SetEventObject(window);
        wxTEST_DIALOG(window->GetEventHandler()->ProcessEvent(e), wxExpectDismissableModal<dlgcut>(2342));
        // The job's last command ends it: wait for it to arrive.
        guitest::Pump(60000, [&] { return cutter.SoFar().size() > before && cutter.SoFar().rfind("SP0;") + 4 == cutter.SoFar().size(); });
        return cutter.SoFar().substr(before);
    }
    // A file command whose file dialog (shown, as the user sees it) is given the path and OK.
    void Command(cGui* window, int id, const wxString& answer)
    {
        bool answered = false;
        // The toolkit's file dialog passes the modal hook twice; it is answered once.
        guitest::InModal<wxFileDialog> give([&](wxFileDialog& d) {
            if (answered)
                return;
            answered = true;
            d.SetPath(answer);
            // The dialog takes the path in its own time.
            guitest::Pump(10000, [&] { return d.GetPath() == answer; });
            // OK, as the dialog's own button answers.
            if (auto respond = reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_dialog_response")))
                respond(d.GetHandle(), -3);
        });
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(e);
        EXPECT_TRUE(answered);
    }

    // The Open command given the path; it opens the file once the dialog is gone.
    void OpenIn(cGui* window, cDocument& into, const wxString& path)
    {
        into.SetFileName(wxString());
        Command(window, ID_OPEN, path);
        guitest::Pump(60000, [&] { return into.GetFileName() == path && !into.IsOpening(); });
    }

    loopback::Listener cutter{loopback::Listener::kReadAll};
};

TEST_P(SavedDrawing, CutsAsBeforeAfterSaveAsAndOpen)
{
    Open(guitest::Fixture("svg/letters-colours.svg"));
    Key(WXK_F8);
    ASSERT_EQ(doc.GetFitArea(), 1);
    ClickTool(ID_COLOUR_BUTTON + Entry(0x000000));   // black alone
    ASSERT_EQ(doc.CountActiveColours(), 1);
    guitest::TypeInto(PanelField(10054), "80");
    guitest::TypeInto(PanelField(10053), "60", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc.segmSize[0], 80);
    ASSERT_GT(doc.GetSegments()->GetTileCount(), 1);
    const std::string before = CutOnce(frame);
    ASSERT_NE(before.find("PD"), std::string::npos);
    const auto tiles = Tiles();

    const wxString path = home + "/sign.ov";
    Command(frame, ID_SAVEAS, path);
    ASSERT_TRUE(wxFileExists(path));
    // Changed after saving, so that what follows shows the file's state, not the window's: the
    // change is not saved when the program asks.
    guitest::TypeInto(PanelField(10054), "50");
    guitest::TypeInto(PanelField(10053), "40", WXK_RETURN);
    ASSERT_NE(Tiles(), tiles);
    {
        guitest::ModalRecorder<wxMessageDialog> dontSave(wxID_NO, [](wxMessageDialog* d) { return d->GetMessage().ToStdString(); });
        OpenIn(frame, doc, path);
        ASSERT_EQ(dontSave.shown.size(), 1u);
        EXPECT_EQ(dontSave.shown[0].rfind("Save the changes to ", 0), 0u) << dontSave.shown[0];
    }
    EXPECT_EQ(doc.GetFileName(), path);
    EXPECT_EQ(doc.CountActiveColours(), 1);
    EXPECT_EQ(Tiles(), tiles);
    EXPECT_EQ(PanelField(10054)->GetValue(), "80.00");
    EXPECT_EQ(PanelField(10053)->GetValue(), "60.00");
    EXPECT_EQ(CutOnce(frame), before) << "opened again in the same window";

    // A program started afresh with the same settings.
    cDocument fresh;
    fresh.InitDocument();
    cGui* second = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(900, 600),
                            wxDEFAULT_FRAME_STYLE, &fresh);
    second->Show();
    guitest::Pump(200);
    OpenIn(second, fresh, path);
    EXPECT_EQ(fresh.GetFitArea(), 1);
    EXPECT_FLOAT_EQ(fresh.segmSize[0], 80);
    EXPECT_EQ(CutOnce(second), before) << "opened in a new program";
    second->Destroy();
    guitest::Pump(100);
    fresh.SetMainFrame(nullptr);
    fresh.ExitDocument();
}

// A drawing saved with "Rotate90" one way and opened by a program set the other way (the cutter
// turned in its dialog since, or another machine): the tile size stays the same on the media, 350
// mm across the roll, the tiles are laid out anew for it and the user is told why, and no piece of
// the cut is wider across the roll than that.
class SavedTurned : public SavedDrawing {
protected:
    Keys ExtraKeys() const override
    {
        Keys k = SavedDrawing::ExtraKeys();
        // A roll of 600 mm, 5000 mm long, on the cutter's axes.
        const bool r = GetParam();
        for (const char* key : {"RollSizeX", "SegmSizeX"})
            k.push_back({key, r ? "5000" : "600"});
        for (const char* key : {"RollSizeY", "SegmSizeY"})
            k.push_back({key, r ? "600" : "5000"});
        return k;
    }
};

TEST_P(SavedTurned, ADrawingSavedTheOtherWayRoundKeepsItsTileSizeOnTheMedia)
{
    const bool saved = GetParam(), now = !saved;
    Open(guitest::Fixture("svg/letters-colours.svg"));
    guitest::TypeInto(PanelField(10035), "1800", WXK_RETURN);
    // 350 mm across the roll and 900 along it: X is across without "Rotate90", along with it.
    guitest::TypeInto(PanelField(10054), saved ? "900" : "350");
    guitest::TypeInto(PanelField(10053), saved ? "350" : "900", WXK_RETURN);
    ASSERT_FLOAT_EQ(doc.segmSize[saved ? 1 : 0], 350);
    const size_t tiles = Tiles().size();
    ASSERT_GT(tiles, 1u);
    const wxString path = home + "/turned.ov";
    Command(frame, ID_SAVEAS, path);
    ASSERT_TRUE(wxFileExists(path));

    // The program that saved it ends; the cutter is turned, as its dialog stores it (the roll and
    // the tile size turned with it), and a new program starts on those settings.
    program.reset();
    frame = nullptr;
    ASSERT_TRUE(guitest::SetConfigKeys({{"Rotate90", now ? "1" : "0"},
                                        {"RollSizeX", guitest::ConfigKey("RollSizeY")},
                                        {"RollSizeY", guitest::ConfigKey("RollSizeX")},
                                        {"SegmSizeX", guitest::ConfigKey("SegmSizeY")},
                                        {"SegmSizeY", guitest::ConfigKey("SegmSizeX")}}));
    cDocument fresh;
    fresh.InitDocument();
    cGui* second = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(900, 600),
                            wxDEFAULT_FRAME_STYLE, &fresh);
    second->Show();
    guitest::Pump(200);
    {
        guitest::MessageRecorder messages;
        OpenIn(second, fresh, path);
        ASSERT_EQ(messages.shown.size(), 1u) << "the user is told why the tiles were laid out anew";
        EXPECT_NE(messages.shown[0].find("Rotate90"), std::string::npos) << messages.shown[0];
        EXPECT_NE(messages.shown[0].find("laid out anew"), std::string::npos) << messages.shown[0];
    }
    EXPECT_FLOAT_EQ(fresh.segmSize[now ? 1 : 0], 350) << "350 mm across the roll";
    EXPECT_FLOAT_EQ(fresh.segmSize[now ? 0 : 1], 900) << "900 mm along it";
    const auto field = [&](int id) {
        auto* f = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, second));
        return f ? f->GetValue().ToStdString() : std::string("<no field>");
    };
    EXPECT_EQ(field(now ? 10053 : 10054), "350.00") << "the side panel, across the roll";
    EXPECT_EQ(field(now ? 10054 : 10053), "900.00") << "the side panel, along it";
    cSegments* seg = fresh.GetSegments();
    for (int32_t i = 0; i < int32_t(seg->GetTileCount()); ++i)
        EXPECT_FALSE(seg->IsColumnTooWide(i) || seg->IsRowTooHigh(i)) << "tile " << i;
    // Tiles are cut one after another along the feed: the job is as wide across as its widest.
    const std::vector<double> e = guitest::CutExtent(CutOnce(second));
    const int across = now ? 1 : 0;
    EXPECT_LE(e[2 + across] - e[across], 350.5) << "the cut across the roll";
    EXPECT_GT(e[2 + across] - e[across], 100);
    second->Destroy();
    guitest::Pump(100);
    fresh.SetMainFrame(nullptr);
    fresh.ExitDocument();
}

INSTANTIATE_TEST_SUITE_P(SavedWith, SavedTurned, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

INSTANTIATE_TEST_SUITE_P(Rotations, SavedDrawing, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Rotate90" : "NoRotate90"; });

} // namespace
