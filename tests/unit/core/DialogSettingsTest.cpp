// The settings steps every dialog shares: reading with the fallback to the packaged defaults and
// writing only into a "config.xml" that loads.
#include "settings/DialogSettings.h"
#include "settings/cXmlStore.h"
#include "SettingsFixtures.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>


namespace {

const std::string kDefaults = settingsfx::Xml("<Config><NumLaps>3</NumLaps><TileDistance>2.5</TileDistance></Config>");

int32_t ReadLaps(bool* fromConfig)
{
    int32_t laps = 1;
    *fromConfig = LoadDialogSettings([&](const cXmlStore& s) { s.GetInt("NumLaps", &laps); });
    return laps;
}

TEST(DialogSettings, ReadsConfigThenPackagedDefaultsThenKeepsFieldDefaults)
{
    wxString dir = testenv::UseFreshHome();
    bool fromConfig = true;
    {
        settingsfx::ScopedBundle bundle({{"default_config.xml", kDefaults}});
        EXPECT_EQ(ReadLaps(&fromConfig), 3);
        EXPECT_FALSE(fromConfig);
        // The defaults are not written back by a dialog.
        EXPECT_FALSE(wxFileExists(dir + "/config.xml"));
    }
    {
        settingsfx::ScopedBundle bundle({}, false);
        EXPECT_EQ(ReadLaps(&fromConfig), 1);
    }
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(testenv::WriteFile((dir + "/config.xml").ToStdString(),
                                   settingsfx::Xml("<Config><NumLaps>7</NumLaps></Config>")));
    EXPECT_EQ(ReadLaps(&fromConfig), 7);
    EXPECT_TRUE(fromConfig);
}

TEST(DialogSettings, WritesOnlyIntoALoadableConfig)
{
    wxString dir = testenv::UseFreshHome();
    settingsfx::ScopedBundle bundle({{"default_config.xml", kDefaults}});
    auto write = [](cXmlStore& s) { s.SetInt("NumLaps", 4); s.SetDouble("TileDistance", 0.1); };
    // No "config.xml": nothing is created, and the caller learns that nothing was stored.
    EXPECT_FALSE(SaveDialogSettings(write));
    EXPECT_FALSE(wxFileExists(dir + "/config.xml"));

    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    std::string path = (dir + "/config.xml").ToStdString();
    ASSERT_TRUE(testenv::WriteFile(path, settingsfx::Xml("<Config><Other>x</Other></Config>")));
    EXPECT_TRUE(SaveDialogSettings(write));
    std::string text = testenv::ReadFile(path);
    EXPECT_NE(text.find("<NumLaps>4</NumLaps>"), std::string::npos);
    EXPECT_NE(text.find("<TileDistance>0.100000</TileDistance>"), std::string::npos);
    EXPECT_NE(text.find("<Other>x</Other>"), std::string::npos);
}

TEST(DialogSettings, AFailedWriteIsReportedAsNotStored)
{
    wxString dir = testenv::UseFreshHome();
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    std::string path = (dir + "/config.xml").ToStdString();
    ASSERT_TRUE(testenv::WriteFile(path, settingsfx::Xml("<Config><NumLaps>2</NumLaps></Config>")));
    // The store writes beside the file first; a folder in that place makes the write fail.
    wxMkdir(dir + "/config.xml.tmp");
    bool stored = SaveDialogSettings([](cXmlStore& s) { s.SetInt("NumLaps", 9); });
    wxRmdir(dir + "/config.xml.tmp");
    EXPECT_FALSE(stored);
    EXPECT_NE(testenv::ReadFile(path).find("<NumLaps>2</NumLaps>"), std::string::npos);
}

}  // namespace
