// Values typed with the keyboard into the dialogs' fields and taken with a mouse click: read with
// "," and "." alike, or refused with a message that names what was typed.
#include "RealInput.h"
#include "dialogs/DialogPattern.h"
#include "dialogs/cut/dlgcut.h"
#include "dialogs/settings/SetupDialogs.h"
#include "dialogs/settings/dlgplotter.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>

#include <fstream>
#include <memory>
#include <vector>

using guitest::ClickOn;
using guitest::TypeInto;

namespace {

// A fresh user folder whose "config.xml" sends to the file port with the Generic driver.
void WriteCutterConfig(const std::string& extra = "")
{
    // The caller's text is pasted in behind the fixed keys as it stands, so it must consist of
    // complete elements such as "<MetricsType>2</MetricsType>".
    guitest::WriteConfigKeys("<DeviceType>6</DeviceType><Rotate90>1</Rotate90><Manufacturer>Generic</Manufacturer>"
                             "<PlotterName>HP-GL cutter 600 mm</PlotterName><TileDistance>1</TileDistance>" +
                             extra);
}

// Returns null both when no window below w has the id and when that window is of another type,
// since dynamic_cast passes a null pointer through.
template <class T>
T* Find(wxWindow* w, int id)
{
    return dynamic_cast<T*>(w->FindWindow(id));
}

TEST(TypedValues, CutDialogReadsADecimalCommaAndRefusesCopiesThatAreNotWhole)
{
    WriteCutterConfig();
    cDocument doc;
    dlgcut dialog(nullptr, -1, "Cut", wxPoint(40, 40), wxDefaultSize, wxCAPTION, &doc);
    guitest::MessageRecorder messages;
    bool stayedOpen = false;
    std::string copiesShown;
    bool copiesFocused = false;
    // ShowModal blocks, so the typing is queued beforehand and runs inside the dialog's own event
    // loop. Capturing by reference works because the locals outlive that loop.
    dialog.CallAfter([&] {
        guitest::Pump(300);
        auto* spacing = Find<wxSpinCtrlDouble>(&dialog, ID_CUT_TILEDISTANCE);
        auto* copies = Find<wxSpinCtrl>(&dialog, ID_CUT_COPIES);
        // Tab moves the focus out of the field, which makes it take the text and rewrite "2,5" as
        // "2.50" before the two checks. The copies below are typed without Tab, so the click on
        // Cut has to deal with text still being edited.
        TypeInto(spacing, "2,5", WXK_TAB);
        EXPECT_EQ(spacing->GetTextValue().ToStdString(), "2.50");
        EXPECT_DOUBLE_EQ(spacing->GetValue(), 2.5);
        // A reader that stopped at the first character that is not a digit would take "1e9" for 1
        // copy, which is within the range.
        TypeInto(copies, "1e9");
        ClickOn(dialog.FindWindow(ID_CUT_CUT));
        // State is copied out here because the next typing overwrites it and the dialog is closed
        // by the time the checks run.
        stayedOpen = dialog.IsModal();
        copiesShown = copies->GetTextValue().ToStdString();
        // The keyboard focus may sit on the spin field itself or on a text window inside it, so
        // the parent is accepted too.
        copiesFocused = wxWindow::FindFocus() == copies || (wxWindow::FindFocus() && wxWindow::FindFocus()->GetParent() == copies);
        TypeInto(copies, "3,5");
        ClickOn(dialog.FindWindow(ID_CUT_CUT));
        TypeInto(copies, "3");
        ClickOn(dialog.FindWindow(ID_CUT_CUT));
        // Had the last click been refused as well, ShowModal would not return. Ending with another
        // code lets the test fail on the result instead of hanging.
        if (dialog.IsModal())
            dialog.EndModal(ID_CUT_CLOSE);
    });
    int result = dialog.ShowModal();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(copiesShown, "1") << "the refused field shows its value again";
    EXPECT_TRUE(copiesFocused);
    // ASSERT rather than EXPECT, because the next lines index both messages.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0], "\"1e9\" is not a whole number. Type a whole number from 1 to 100000.");
    EXPECT_EQ(messages.shown[1], "\"3,5\" is not a whole number. Type a whole number from 1 to 100000.");
    EXPECT_EQ(result, ID_CUT_CUT);
    EXPECT_EQ(guitest::ConfigKey("TileDistance"), "2.500000");
    EXPECT_EQ(guitest::ConfigKey("NumCopies"), "3");
}


TEST(TypedValues, CutDialogReadsADecimalCommaInEveryLengthAndRefusesBrokenLaps)
{
    WriteCutterConfig("<WeedFrameDistans>10</WeedFrameDistans>");
    cDocument doc;
    dlgcut dialog(nullptr, -1, "Cut", wxPoint(40, 40), wxDefaultSize, wxCAPTION, &doc);
    guitest::MessageRecorder messages;
    // One table drives both the typing and the check of the stored keys. The path overlap is typed
    // with a point to cover the other separator, and the weed distance is looked up under a
    // different key from the one seeded with 10.
    const struct {
        int field;
        const char* typed;
        const char* key;
        const char* stored;
    } lengths[] = {
        {ID_CUT_PERFECTLENGTH, "1,5", "PerfectCutLength", "1.500000"},
        {ID_CUT_STEPLENGTH, "250,5", "StepByStepLength", "250.500000"},
        {ID_CUT_STEPOVERLAP, "2,5", "StepByStepOverlap", "2.500000"},
        {ID_CUT_TESTFEED, "12,25", "ExtraTestFeed", "12.250000"},
        {ID_CUT_PATHOVERLAP, "0.5", "PathOverlap", "0.500000"},
        {ID_CUT_WEEDDISTANCE, "7,5", "tempWeedFrameDistans", "7.500000"},
    };
    bool lapsFocused = false;
    dialog.CallAfter([&] {
        guitest::Pump(300);
        // Pages count from zero, so this opens the second one. It must be on screen, and the pause
        // handled, before real mouse clicks can reach its controls.
        dynamic_cast<wxNotebook*>(dialog.FindWindow(ID_CUT_NOTEBOOK))->SetSelection(1);
        guitest::Pump(200);
        ClickOn(dialog.FindWindow(ID_CUT_STEPBYSTEP));  // the step fields take typing once ticked
        for (const auto& c : lengths)
            TypeInto(dialog.FindWindow(c.field), c.typed, WXK_TAB);
        // Both texts start with a digit that would pass as 2 or 1 laps, and "1e2" read as a real
        // number is 100, just inside the range, so neither is caught by a range check alone.
        for (const char* broken : {"2,5", "1e2"}) {
            TypeInto(dialog.FindWindow(ID_CUT_LAPS), broken);
            ClickOn(dialog.FindWindow(ID_CUT_CUT));
        }
        // Read before the valid number is typed, while the focus is still where the second refusal
        // left it.
        wxWindow* focus = wxWindow::FindFocus();
        lapsFocused = focus && (focus == dialog.FindWindow(ID_CUT_LAPS) || focus->GetParent() == dialog.FindWindow(ID_CUT_LAPS));
        TypeInto(dialog.FindWindow(ID_CUT_LAPS), "3");
        ClickOn(dialog.FindWindow(ID_CUT_CUT));
        if (dialog.IsModal())
            dialog.EndModal(ID_CUT_CLOSE);
    });
    EXPECT_EQ(dialog.ShowModal(), ID_CUT_CUT);
    EXPECT_TRUE(lapsFocused) << "the refused field has the keyboard";
    // Comparing the whole list also proves that none of the lengths typed with a comma or a point
    // raised a message.
    EXPECT_EQ(messages.shown, (std::vector<std::string>{
                                  "\"2,5\" is not a whole number. Type a whole number from 1 to 100.",
                                  "\"1e2\" is not a whole number. Type a whole number from 1 to 100.",
                              }));
    for (const auto& c : lengths)
        EXPECT_EQ(guitest::ConfigKey(c.key), std::string(c.stored)) << c.key;
    EXPECT_EQ(guitest::ConfigKey("NumLaps"), "3");
}

TEST(TypedValues, CutterDialogReadsADecimalCommaInTheKnifeOffsetAndTheFeeds)
{
    // The knife offset starts at 0.25, so finding 0.35 afterwards can only come from the typing.
    WriteCutterConfig("<ShowFeedDialog>1</ShowFeedDialog><KnifeCompValue>0.25</KnifeCompValue>");
    cDocument doc;
    doc.LoadSettings();
    dlgplotter d(nullptr, -1, "Cutter", wxPoint(40, 40), wxDefaultSize, wxCAPTION, &doc);
    int r = guitest::RunModal(d, [&] {
        guitest::Pump(300);
        TypeInto(d.FindWindow(ID_PLOTTER_KNIFE), "0,35", WXK_TAB);
        TypeInto(d.FindWindow(ID_PLOTTER_ROLLBACKX), "120,5", WXK_TAB);
        TypeInto(d.FindWindow(ID_PLOTTER_ROLLBACKY), "20,25", WXK_TAB);
        guitest::ClickToEnd(d, ID_PLOTTER_OK);
    });
    // Accepts a result above 1 as well, unlike the preferences and tiling tests, which want
    // exactly 1.
    EXPECT_GE(r, 1);
    EXPECT_EQ(guitest::ConfigKey("KnifeCompValue"), "0.350000");
    EXPECT_EQ(guitest::ConfigKey("RollBackX"), "120.500000");
    EXPECT_EQ(guitest::ConfigKey("RollBackY"), "20.250000");
}


// Every spin field inside w is given at least the width the toolkit needs for its text and both
// buttons.
void ExpectSpinsShowBothButtons(wxWindow* w)
{
    // Walks the whole window tree depth first, so fields nested in panels and notebook pages are
    // reached from the dialog alone.
    for (wxWindow* c : w->GetChildren()) {
        // On GTK this is the common base of the whole-number and the decimal spin fields, so one
        // cast catches both. It ties the check to that platform.
        if (auto* s = dynamic_cast<wxSpinCtrlGTKBase*>(c)) {
            EXPECT_GE(s->GetSize().x, s->GetBestSize().x) << "spin field " << s->GetId() << " is clipped";
        }
        ExpectSpinsShowBothButtons(c);
    }
}

// Lengths are stored in millimetres but shown in inches with four decimals. 3.5 mm shows as
// 0.1378, which converts back to 3.50012, so an untouched field must keep its stored value rather
// than be read back from its text.
TEST(TypedValues, PreferencesInInchStoreUntouchedLengthsUnchangedAndReadATypedComma)
{
    guitest::WriteConfigKeys("<MetricsType>2</MetricsType><LaserXOffset>3.5</LaserXOffset>"
                             "<LaserYOffset>-7.25</LaserYOffset><LaserRegmarkSize>10</LaserRegmarkSize>");
    cDocument doc;
    doc.LoadSettings();
    // The expected texts and conversions below hold only for inches, so the test stops here with
    // another unit.
    ASSERT_EQ(doc.GetUnit(), 2);
    {
        // The inner scope destroys this dialog before a second one is built on the same document.
        dlgsettings d(nullptr, -1, "Preferences", wxPoint(40, 40), wxDefaultSize, wxCAPTION, &doc);
        int r = guitest::RunModal(d, [&] {
            guitest::Pump(300);
            ExpectSpinsShowBothButtons(&d);
            guitest::ClickToEnd(d, ID_SETTINGS_OK);
        });
        EXPECT_EQ(r, 1);
    }
    EXPECT_EQ(guitest::ConfigKey("LaserXOffset"), "3.500000");
    EXPECT_EQ(guitest::ConfigKey("LaserYOffset"), "-7.250000");
    EXPECT_EQ(guitest::ConfigKey("LaserRegmarkSize"), "10.000000");

    dlgsettings d(nullptr, -1, "Preferences", wxPoint(40, 40), wxDefaultSize, wxCAPTION, &doc);
    guitest::MessageRecorder messages;
    int r = guitest::RunModal(d, [&] {
        guitest::Pump(300);
        // 0.1 inch is 2.54 mm, the value expected in the file after the second OK.
        TypeInto(d.FindWindow(ID_SETTINGS_LASERY), "0,1");
        TypeInto(d.FindWindow(ID_SETTINGS_LASERMARK), "abc");
        ClickOn(d.FindWindow(ID_SETTINGS_OK));
        EXPECT_TRUE(d.IsModal());
        // Nothing is retyped before this second OK. It goes through because the refused mark size
        // has gone back to its earlier value, which is why 10.000000 is still stored.
        guitest::ClickToEnd(d, ID_SETTINGS_OK);
    });
    EXPECT_EQ(r, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "\"abc\" is not a number. Type a number from 0.0000 to 19.6850.");
    EXPECT_EQ(guitest::ConfigKey("LaserXOffset"), "3.500000");
    EXPECT_EQ(guitest::ConfigKey("LaserYOffset"), "2.540000");
    EXPECT_EQ(guitest::ConfigKey("LaserRegmarkSize"), "10.000000");
}

TEST(TypedValues, TilingDialogReadsADecimalCommaInTheFrameDistances)
{
    guitest::WriteConfigKeys("<WeedFrameDistans>1</WeedFrameDistans><MountingFrameSize>1</MountingFrameSize>");
    cDocument doc;
    doc.InitDocument();
    // Set after InitDocument, so that it cannot overwrite the sizes, and before the dialog
    // receives the document.
    doc.segmSize[0] = doc.segmSize[1] = 1000;
    {
        dlgsegment d(nullptr, -1, "Tiles", wxPoint(40, 40), wxDefaultSize, wxCAPTION, &doc);
        int r = guitest::RunModal(d, [&] {
            guitest::Pump(300);
            ExpectSpinsShowBothButtons(&d);
            TypeInto(d.FindWindow(ID_SEGMENT_WEED), "2,5");
            TypeInto(d.FindWindow(ID_SEGMENT_MOUNTSIZE), "1,5");
            guitest::ClickToEnd(d, ID_SEGMENT_OK);
        });
        EXPECT_EQ(r, 1);
    }
    EXPECT_EQ(guitest::ConfigKey("WeedFrameDistans"), "2.500000");
    EXPECT_EQ(guitest::ConfigKey("MountingFrameSize"), "1.500000");
    // Pairs with InitDocument and runs after the dialog using the document is gone. The checks
    // above are EXPECTs, so a failure still reaches this line, whereas an ASSERT would return
    // early and skip it.
    doc.ExitDocument();
}

TEST(TypedValues, EverySpinFieldOfTheDialogsShowsBothButtons)
{
    WriteCutterConfig("<MetricsType>2</MetricsType>");
    cDocument doc;
    doc.LoadSettings();
    // Declared after the document, so the dialogs are destroyed first and do not outlive the
    // object they point to.
    std::vector<std::unique_ptr<wxDialog>> dialogs;
    dialogs.emplace_back(new dlgcut(nullptr, -1, "Cut", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc));
    dialogs.emplace_back(new dlgsegment(nullptr, -1, "Tiles", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc));
    dialogs.emplace_back(new dlgsettings(nullptr, -1, "Preferences", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc));
    dialogs.emplace_back(new dlgplotter(nullptr, -1, "Cutter", wxPoint(0, 0), wxDefaultSize, wxCAPTION, &doc));
    for (auto& d : dialogs) {
        // Shown without a modal loop, so no input is needed to close it. The pause lets the
        // toolkit lay the window out before widths are measured.
        d->Show();
        guitest::Pump(100);
        ExpectSpinsShowBothButtons(d.get());
        d->Hide();
    }
}

}  // namespace
