#include "platform/StartUp.h"
#include "platform/Paths.h"
#include "document/cDocument.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <vector>

namespace {

struct CommandLineCase {
    std::vector<const char*> args;
    const char* expected;
};

TEST(CommandLine, JoinsArgumentsWithSingleBlanks)
{
    const CommandLineCase cases[] = {
        {{"orvane"}, "N"},
        {{"orvane", "/I"}, "/I"},
        {{"orvane", "-x"}, "-x"},
        {{"orvane", "/home/a/Sign.eps"}, "/home/a/Sign.eps"},
        {{"orvane", "My", "Sign.ov"}, "My Sign.ov"},
        {{"orvane", "a", "b", "c d"}, "a b c d"},
    };
    for (const auto& c : cases) {
        std::vector<wxString> argv(c.args.begin(), c.args.end());
        EXPECT_EQ(orvane::JoinCommandLine(int(argv.size()), argv.data()), c.expected);
    }
}

// A file name that is no UTF-8 (an old Latin-1 name) reaches the program as it is and opens; names
// in UTF-8 read as before.
TEST(CommandLine, FileNamesOfAnyBytesOpen)
{
    wxMBConv* before = wxConvFileName;
    orvane::UseFileNamesOfAnyBytes();
    const std::string dir = testenv::MakeTempDir("orvane-names").ToStdString();
    for (const std::string& leaf : {std::string("caf\xe9 sign.plt"), std::string("gr\xfcn.hpgl"),
                                   std::string("caf\xc3\xa9.plt")}) {
        SCOPED_TRACE(leaf);
        const std::string bytes = dir + "/" + leaf;
        ASSERT_TRUE(testenv::WriteFile(bytes, "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;"));
        std::vector<wxString> argv = {"orvane", orvane::FileNameFromBytes(bytes)};
        wxString line = orvane::JoinCommandLine(int(argv.size()), argv.data());
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(std::string(line.fn_str()), bytes);
        EXPECT_TRUE(wxFileExists(line));
        cDocument doc;
        EXPECT_EQ(doc.OpenFile(line), 1);
        EXPECT_NE(doc.GetObjects(), nullptr);
        EXPECT_EQ(std::string(doc.GetFileName().fn_str()), bytes);
    }
    EXPECT_EQ(orvane::FileNameFromBytes("/tmp/caf\xc3\xa9"), wxString::FromUTF8("/tmp/caf\xc3\xa9"));
    wxConvFileName = before;
}

struct PlacementCase {
    long x, y, w, h, W, H;
    long ex, ey;
    bool maximise, centre;
};

TEST(FramePlacement, ClampsMaximisesAndCentres)
{
    const PlacementCase cases[] = {
        // Left of the display by more than 16 pixels: back to the edge.
        {-20, 10, 800, 600, 1920, 1080, 0, 10, false, false},
        // A little off the edge is kept (window decorations).
        {-16, -16, 800, 600, 1920, 1080, -16, -16, false, false},
        // Beyond the display: top left corner, then centred.
        {5000, 5000, 800, 600, 1920, 1080, 0, 0, false, true},
        {2000, 100, 800, 600, 1920, 1080, 0, 100, false, false},
        // Nearly the whole display from the corner: maximised and centred.
        {0, 0, 1918, 1050, 1920, 1080, 0, 0, true, true},
        // Just short of the maximise rule.
        {0, 0, 1916, 1050, 1920, 1080, 0, 0, false, true},
        {0, 0, 1918, 1048, 1920, 1080, 0, 0, false, true},
        // Maximise rule holds within 4 pixels of the corner, without centring.
        {4, 4, 1916, 1045, 1920, 1080, 4, 4, true, false},
        {5, 4, 1916, 1045, 1920, 1080, 5, 4, false, false},
        {100, 200, 640, 480, 1920, 1080, 100, 200, false, false},
    };
    for (const auto& c : cases) {
        orvane::FramePlacement p = orvane::PlaceFrame(c.x, c.y, c.w, c.h, c.W, c.H);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        EXPECT_EQ(p.x, c.ex);
        EXPECT_EQ(p.y, c.ey);
        EXPECT_EQ(p.w, c.w);
        EXPECT_EQ(p.h, c.h);
        EXPECT_EQ(p.maximise, c.maximise);
        EXPECT_EQ(p.centre, c.centre);
    }
}

TEST(UserDataFolder, FollowsXdgAndIsPrivate)
{
    wxString expected = testenv::UseFreshHome();
    EXPECT_EQ(orvane::UserDataDir(), expected);
    EXPECT_TRUE(orvane::CreateUserDataDir(expected));
    for (const char* sub : {"", "/Import", "/Spool", "/Ready"}) {
        struct stat st;
        ASSERT_EQ(stat((expected + sub).fn_str(), &st), 0) << sub;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << sub;
    }
    // An existing folder is left alone, even when a sub-folder is missing.
    ASSERT_TRUE(wxRmdir(expected + "/Import"));
    EXPECT_FALSE(orvane::CreateUserDataDir(expected));
    EXPECT_FALSE(wxDirExists(expected + "/Import"));
}

TEST(UserDataFolder, WithoutXdgUsesHome)
{
    wxString home = testenv::MakeTempDir("orvane-home");
    wxSetEnv("HOME", home);
    wxUnsetEnv("XDG_DATA_HOME");
    EXPECT_EQ(orvane::UserDataDir(), home + "/.local/share/Orvane");
    // A relative XDG_DATA_HOME is invalid and ignored.
    wxSetEnv("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(orvane::UserDataDir(), home + "/.local/share/Orvane");
    testenv::UseFreshHome();
}

TEST(ResourcesFolder, OverrideAndBundleAgree)
{
    wxString saved;
    wxGetEnv("ORVANE_BUNDLE_DIR", &saved);
    wxSetEnv("ORVANE_BUNDLE_DIR", "/opt/x/share/orvane");
    EXPECT_EQ(orvane::BundlePath(), "/opt/x/share/orvane");
    EXPECT_EQ(orvane::ResourcesDir(), "/opt/x/share/orvane/Resources");
    // Without the override the folder lies beside the binary's bin folder.
    wxUnsetEnv("ORVANE_BUNDLE_DIR");
    wxString exe = orvane::ExecutablePath();
    wxString prefix = exe.BeforeLast('/').BeforeLast('/');
    EXPECT_EQ(orvane::BundlePath(), prefix + "/share/orvane");
    wxSetEnv("ORVANE_BUNDLE_DIR", saved);
}

}
