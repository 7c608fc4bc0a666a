// The document's keys in "config.xml": what the load fills, what the save writes and in which
// order, and how a damaged file reaches the user.
#include "ConfigKeys.h"
#include "SettingsFixtures.h"
#include "cFakeFrame.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>
#include <vector>

using settingsfx::Xml;
using testenv::KeyOrder;

namespace {

// Gives the test a fresh home whose config.xml holds the given keys, and returns its path. Call it
// before the document loads its settings, since it switches the home.
wxString WriteConfig(const std::string& children)
{
    wxString dir = testenv::UseFreshHome();
    wxString dummy;
    // The repair notice belongs to the store class, not to a document, so one left by an earlier
    // test would otherwise be reported in this one.
    cXmlStore::TakeRepairNotice(&dummy);
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    testenv::WriteFile((dir + "/config.xml").ToStdString(), Xml("<OrvaneConfig>\n" + children + "</OrvaneConfig>\n"));
    return dir + "/config.xml";
}

// Reads the value back through a store of its own, so the result comes from the file and not from
// a document's memory. The two bracketed results let a failed comparison show whether the file did
// not load or just lacks the key.
std::string ValueIn(const wxString& path, const char* key)
{
    cXmlStore st;
    if (!st.LoadFile(path))
        return "<no file>";
    // The loop follows siblings from the cursor, so it relies on the cursor standing at the first
    // key after the load. Nested keys are not found, and of duplicates the first wins.
    wxXmlNode* n = st.GetCursor();
    for (; n; n = n->GetNext())
        if (n->GetName() == key)
            return n->GetNodeContent().ToStdString(wxConvUTF8);
    return "<missing>";
}

std::unique_ptr<cDocument> NewDocument() { return std::make_unique<cDocument>(); }

TEST(DocumentSettingsLoad, EveryKeyReachesItsField)
{
    WriteConfig("<Manufacturer>Graphtec</Manufacturer><PlotterName>CE6000-60</PlotterName>"
                "<UseReadyMap>1</UseReadyMap><MetricsType>2</MetricsType><UseSignModules>1</UseSignModules>"
                "<ResizeProportionally>1</ResizeProportionally><UseLockedScale>1</UseLockedScale>"
                "<bIsExitOk>1</bIsExitOk><RollBackX>110.5</RollBackX><RollBackY>90.25</RollBackY>"
                "<SegmSizeX>500</SegmSizeX><SegmSizeY>1000</SegmSizeY><RollSizeX>610</RollSizeX>"
                "<RollSizeY>5000</RollSizeY><ScaleFactorX>100</ScaleFactorX><ScaleFactorY>50</ScaleFactorY>"
                "<ConstantOpenFilePath>/open</ConstantOpenFilePath><ConstantSaveFilePath>/save</ConstantSaveFilePath>"
                "<RecentPath>/recent/a.ov</RecentPath><RecFile1>/r1</RecFile1><RecFile2>/r2</RecFile2>"
                "<RecFile3>/r3</RecFile3><RecFile4>/r4</RecFile4><RecFile5>/r5</RecFile5>"
                "<Language>English</Language><ShowedBundleMsg>3</ShowedBundleMsg>"
                "<ImportFlag>18446744073709551615</ImportFlag><OverlapX>5.5</OverlapX><OverlapY>6.5</OverlapY>"
                "<FitArea>1</FitArea><JB_DocumentNr>8589934593</JB_DocumentNr>"
                "<LockedTilesize>1</LockedTilesize><FolieOffsetX>7</FolieOffsetX>");
    auto d = NewDocument();
    d->LoadSettings();
    EXPECT_EQ(d->manufacturer, "Graphtec");
    EXPECT_EQ(d->plotterName, "CE6000-60");
    EXPECT_EQ(d->useReadyMap, 1);
    EXPECT_EQ(d->metricsType, 2);
    // No key holds the decimals; the load derives them from the unit, here 2 giving 4.
    EXPECT_EQ(d->decimals, 4);
    EXPECT_EQ(d->useSignModules, 1);
    EXPECT_EQ(d->resizeProportionally, 1);
    EXPECT_EQ(d->useLockedScale, 1);
    EXPECT_EQ(d->bIsExitOk, 1);
    EXPECT_FLOAT_EQ(d->rollBack[0], 110.5f);
    EXPECT_FLOAT_EQ(d->rollBack[1], 90.25f);
    EXPECT_FLOAT_EQ(d->segmSize[0], 500.0f);
    EXPECT_FLOAT_EQ(d->segmSize[1], 1000.0f);
    EXPECT_FLOAT_EQ(d->rollSize[0], 610.0f);
    EXPECT_FLOAT_EQ(d->rollSize[1], 5000.0f);
    EXPECT_FLOAT_EQ(d->scaleFactorX, 100.0f);
    EXPECT_FLOAT_EQ(d->scaleFactorY, 50.0f);
    EXPECT_EQ(d->constantOpenFilePath, "/open");
    EXPECT_EQ(d->constantSaveFilePath, "/save");
    EXPECT_EQ(d->recentPath, "/recent/a.ov");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d->recFile[i], wxString::Format("/r%d", i + 1));
    EXPECT_EQ(d->language, "English");
    EXPECT_EQ(d->showedBundleMsg, 3);
    // The largest unsigned 64-bit value would not fit a signed one, so this fails if the load goes
    // through a signed parse that clamps.
    EXPECT_EQ(d->importFlag, 18446744073709551615ull);
    EXPECT_FLOAT_EQ(d->overlapX, 5.5f);
    EXPECT_FLOAT_EQ(d->overlapY, 6.5f);
    EXPECT_EQ(d->fitArea, 1);
    // The number is 2^33 + 1, so a cut to 32 bits would show up as 1.
    EXPECT_EQ(d->jobNumber, 8589934593ll);
    // The frame reads these two; the document's own load leaves them.
    EXPECT_EQ(d->lockedTilesize, 0);
    EXPECT_FLOAT_EQ(d->folieOffset[0], 0.0f);
}

// The file loads but has none of the document's keys. The preset values prove that a missing key
// is not replaced by zero or a default, while the decimals are still worked out from the kept
// unit: 1 gives 3.
TEST(DocumentSettingsLoad, MissingKeysLeaveTheFields)
{
    WriteConfig("<Other>1</Other>");
    auto d = NewDocument();
    d->manufacturer = "kept";
    d->segmSize[0] = 123.0f;
    d->jobNumber = 77;
    d->metricsType = 1;
    d->LoadSettings();
    EXPECT_EQ(d->manufacturer, "kept");
    EXPECT_FLOAT_EQ(d->segmSize[0], 123.0f);
    EXPECT_EQ(d->jobNumber, 77);
    EXPECT_EQ(d->metricsType, 1);
    EXPECT_EQ(d->decimals, 3);
}

// After the preferences only their own keys are read again: the sizes, scale, files and switches in
// use stay as the user left them, whatever "config.xml" still holds.
TEST(DocumentSettingsLoad, ThePreferencesReloadReadsOnlyTheirKeys)
{
    WriteConfig("<MetricsType>2</MetricsType><Language>Deutsch</Language><ImportFlag>5</ImportFlag>"
                "<ConstantOpenFilePath>/open</ConstantOpenFilePath><ConstantSaveFilePath>/save</ConstantSaveFilePath>"
                "<SegmSizeX>5000</SegmSizeX><SegmSizeY>600</SegmSizeY><RollSizeX>5000</RollSizeX>"
                "<RollSizeY>600</RollSizeY><ScaleFactorX>100</ScaleFactorX><RecFile1>/old</RecFile1>"
                "<FitArea>0</FitArea><ResizeProportionally>0</ResizeProportionally><JB_DocumentNr>1</JB_DocumentNr>"
                "<Manufacturer>Generic</Manufacturer>");
    auto d = NewDocument();
    // Each field from here to the manufacturer differs from the file's value or has a key there
    // that must be ignored, so a reload that reads too much is noticed.
    d->segmSize[0] = 737.0f;
    d->segmSize[1] = 20.0f;
    d->rollSize[0] = 737.0f;
    d->rollSize[1] = 25000.0f;
    d->scaleFactorX = 42.0f;
    d->recFile[0] = "/opened/today.ov";
    d->fitArea = 1;
    d->resizeProportionally = 1;
    d->jobNumber = 12;
    d->manufacturer = "Roland";
    d->LoadPreferenceSettings();
    EXPECT_EQ(d->metricsType, 2);
    EXPECT_EQ(d->decimals, 4);
    EXPECT_EQ(d->language, "Deutsch");
    EXPECT_EQ(d->importFlag, 5u);
    EXPECT_EQ(d->constantOpenFilePath, "/open");
    EXPECT_EQ(d->constantSaveFilePath, "/save");
    EXPECT_FLOAT_EQ(d->segmSize[0], 737.0f);
    EXPECT_FLOAT_EQ(d->segmSize[1], 20.0f);
    EXPECT_FLOAT_EQ(d->rollSize[0], 737.0f);
    EXPECT_FLOAT_EQ(d->rollSize[1], 25000.0f);
    EXPECT_FLOAT_EQ(d->scaleFactorX, 42.0f);
    EXPECT_EQ(d->recFile[0], "/opened/today.ov");
    EXPECT_EQ(d->fitArea, 1);
    EXPECT_EQ(d->resizeProportionally, 1);
    EXPECT_EQ(d->jobNumber, 12);
    EXPECT_EQ(d->manufacturer, "Roland");
}

// One stored text, the unit and decimals it must load as, and the text the next save must write.
struct UnitRow {
    const char* stored;
    int32_t unit;
    int32_t decimals;
    const char* savedAs;
};

TEST(DocumentSettingsLoad, DisplayUnitTable)
{
    // A unit outside 0..2 would index the unit tables out of range: it loads as millimetres.
    const UnitRow rows[] = {
        {"0", 0, 2, "0"}, {"1", 1, 3, "1"}, {"2", 2, 4, "2"}, {"3", 0, 2, "0"}, {"7", 0, 2, "0"},
        {"-1", 0, 2, "0"}, {"-2147483648", 0, 2, "0"}, {"4294967297", 1, 3, "1"}, {"inch", 0, 2, "0"},
    };
    // In range, the decimals are the unit plus 2. The text 4294967297 is 2^32 + 1 and loads as 1,
    // so the value is cut to 32 bits before the range check, and "inch" falls back to 0.
    for (const UnitRow& r : rows) {
        wxString path = WriteConfig(std::string("<MetricsType>") + r.stored + "</MetricsType>");
        auto d = NewDocument();
        // No unit gives 9, so a load that leaves the decimals alone is caught.
        d->decimals = 9;
        d->LoadSettings();
        EXPECT_EQ(d->metricsType, r.unit) << r.stored;
        EXPECT_EQ(d->decimals, r.decimals) << r.stored;
        // The corrected unit replaces the bad one in the file: a stored 7 becomes "0".
        d->SaveSettings();
        EXPECT_EQ(ValueIn(path, "MetricsType"), r.savedAs) << r.stored;
    }
}

TEST(DocumentSettingsSave, ExitKeepsForeignKeysAndWhereTheUnusedMediaBegins)
{
    wxString path = WriteConfig("  <Manufacturer>Graphtec</Manufacturer>\n  <PlotterName>CE</PlotterName>\n"
                                "  <OverlapX>5.000000</OverlapX>\n  <OverlapY>6.000000</OverlapY>\n"
                                "  <RollBackX>110.000000</RollBackX>\n  <RollBackY>90.000000</RollBackY>\n"
                                "  <FolieOffsetX>3.000000</FolieOffsetX>\n  <FolieOffsetY>4.000000</FolieOffsetY>\n"
                                "  <SegmSizeX>1.000000</SegmSizeX>\n");
    auto d = NewDocument();
    d->LoadSettings();
    // Meanwhile the cutter dialog stores another feed, and the document's values change.
    {
        // A second store changes the file behind the document, which still holds 110. The block
        // ends its life before the document saves.
        cXmlStore st;
        ASSERT_TRUE(st.OpenConfigForUpdate());
        st.SetFloat("RollBackX", 7.5f);
        st.SaveConfig();
    }
    // The save writes neither the manufacturer nor the overlap, so the file must keep Graphtec and
    // 5.000000 despite these changes.
    d->manufacturer = "Changed";
    d->overlapX = 99.0f;
    d->folieOffset[0] = 12.0f;
    // SegmSizeX is saved from this typed size, which is why the file changes from 1 to 250.
    d->typedTileSize[0] = 250.0f;   // the tile size the user typed
    d->typedTileSize[1] = 300.0f;
    // The umlaut, ampersand and angle brackets check both the UTF-8 encoding and the XML escaping,
    // and the reload at the end checks the way back.
    d->recentPath = wxString::FromUTF8("/home/jürgen/Skilt & <Co>.ov");
    d->importFlag = uint64_t(1) << 63;
    d->bIsExitOk = 1;
    d->SaveSettings();

    EXPECT_FLOAT_EQ(d->rollBack[0], 7.5f) << "the document follows the file";
    EXPECT_FLOAT_EQ(d->rollBack[1], 90.0f);
    EXPECT_EQ(ValueIn(path, "RollBackX"), "7.500000");
    EXPECT_EQ(ValueIn(path, "Manufacturer"), "Graphtec");
    EXPECT_EQ(ValueIn(path, "PlotterName"), "CE");
    EXPECT_EQ(ValueIn(path, "OverlapX"), "5.000000");
    EXPECT_EQ(ValueIn(path, "OverlapY"), "6.000000");
    // The next session's first job starts past the last one of this session.
    EXPECT_EQ(ValueIn(path, "FolieOffsetX"), "3.000000");
    EXPECT_EQ(ValueIn(path, "FolieOffsetY"), "4.000000");
    EXPECT_EQ(ValueIn(path, "SegmSizeX"), "250.000000");
    EXPECT_EQ(ValueIn(path, "RecentPath"), "/home/jürgen/Skilt & <Co>.ov");
    // The flag word is written as a signed number, so a lone top bit appears as the lowest 64-bit
    // value. Loading has to accept this form as well as the large unsigned one and return the same
    // bits.
    EXPECT_EQ(ValueIn(path, "ImportFlag"), "-9223372036854775808");
    EXPECT_EQ(ValueIn(path, "bIsExitOk"), "1");

    auto again = NewDocument();
    again->LoadSettings();
    EXPECT_EQ(again->importFlag, uint64_t(1) << 63);
    EXPECT_EQ(again->recentPath, d->recentPath);
}

TEST(DocumentSettingsSave, NewKeysEndUpInReverseWriteOrder)
{
    wxString path = WriteConfig("");
    auto d = NewDocument();
    d->SaveSettings();
    // Each new key goes in front of the ones already there, so UseReadyMap, written first, ends up
    // last. Keys the save does not own, such as Manufacturer or RollBackX, are not created. A new
    // setting has to be added here at its reversed place.
    const std::vector<std::string> expected = {
        "LockedTilesize", "JB_DocumentNr", "FitArea", "ImportFlag",
        "ShowedBundleMsg", "Language", "RecFile5", "RecFile4", "RecFile3", "RecFile2", "RecFile1",
        "RecentPath", "ConstantSaveFilePath", "ConstantOpenFilePath", "ScaleFactorY", "ScaleFactorX",
        "RollSizeY", "RollSizeX", "SegmSizeY", "SegmSizeX", "bIsExitOk", "UseLockedScale",
        "ResizeProportionally", "UseSignModules", "MetricsType", "UseReadyMap"};
    EXPECT_EQ(KeyOrder(path), expected);
}

TEST(DocumentSettingsSave, DeletedFileStaysDeletedUntilTheNextStart)
{
    wxString path = WriteConfig("<MetricsType>1</MetricsType>");
    auto d = NewDocument();
    d->LoadSettings();
    wxRemoveFile(path);
    // Saving does not bring a deleted file back; the load of the next document does, from the
    // defaults.
    d->SaveSettings();
    EXPECT_FALSE(wxFileExists(path));
    auto next = NewDocument();
    next->LoadSettings();
    ASSERT_TRUE(wxFileExists(path)) << "created from the shipped defaults";
    EXPECT_EQ(ValueIn(path, "Language"), "English");
}

TEST(DocumentSettingsLoad, FirstStartCreatesTheFileFromTheShippedDefaults)
{
    wxString dir = testenv::UseFreshHome();
    auto d = NewDocument();
    d->LoadSettings();
    ASSERT_TRUE(wxFileExists(dir + "/config.xml"));
    EXPECT_EQ(d->language, "English");
    // Reads the raw text, since the language in the document alone would not prove that the file
    // on disk holds it.
    std::string created = testenv::ReadFile((dir + "/config.xml").ToStdString());
    EXPECT_NE(created.find("<Language>English</Language>"), std::string::npos);
}

TEST(DocumentSettingsRepair, DamagedFileIsReportedOnceThroughTheFrame)
{
    wxString path = WriteConfig("");
    // The text breaks off inside a closing tag, so it cannot be parsed. WriteConfig ran first to
    // provide the folder and to drop an older notice.
    testenv::WriteFile(path.ToStdString(), "<OrvaneConfig><MetricsType>2</Metr");
    auto d = NewDocument();
    cFakeFrame frame;
    // The frame is attached before the load, so LoadSettings can deliver the notice itself.
    d->SetMainFrame(&frame);
    d->LoadSettings();
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_NE(frame.messages[0].find("config.xml.bad"), std::string::npos) << frame.messages[0];
    // A reverse search limited to position 0 matches just at the start, which makes this a prefix
    // test. The fake frame puts the caption first, so it checks the caption.
    EXPECT_EQ(frame.messages[0].rfind("Orvane: ", 0), 0u);
    EXPECT_TRUE(wxFileExists(path + ".bad"));

    // The replaced file takes later changes.
    d->metricsType = 2;
    d->SaveSettings();
    EXPECT_EQ(ValueIn(path, "MetricsType"), "2");
    d->LoadSettings();
    // The file is sound by now, and the earlier notice has been used up, so the count stays at 1.
    EXPECT_EQ(frame.messages.size(), 1u) << "told once";
    // The frame was declared after the document and is destroyed before it, so the document must
    // let go of it here.
    d->SetMainFrame(nullptr);
}

TEST(DocumentSettingsRepair, WithoutAWindowTheNoticeWaitsForOne)
{
    wxString path = WriteConfig("");
    testenv::WriteFile(path.ToStdString(), "not xml");
    auto d = NewDocument();
    d->LoadSettings();                          // start-up: the frame does not exist yet
    cFakeFrame frame;
    d->SetMainFrame(&frame);
    // The load had no frame to tell, so the notice was kept. The first call delivers it and uses
    // it up; the second finds nothing to report.
    d->ReportSettingsRepair();
    d->ReportSettingsRepair();
    EXPECT_EQ(frame.messages.size(), 1u);
    d->SetMainFrame(nullptr);
}

}  // namespace
