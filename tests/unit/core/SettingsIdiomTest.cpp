// The settings read and the settings update on a private HOME: missing, present and damaged
// "config.xml", with and without the defaults in "res.pkg".
#include "SettingsFixtures.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <string>

using settingsfx::Xml;

namespace {

// Colour comes before Size here and after it in kPresent, so the two files differ in order as well
// as in values.
const std::string kDefaults = Xml("<OrvaneConfig>\n  <Colour>default</Colour>\n  <Size>10</Size>\n</OrvaneConfig>\n");
const std::string kPresent = Xml("<OrvaneConfig>\n  <Size>20</Size>\n  <Colour>user</Colour>\n</OrvaneConfig>\n");
// Cut off in the middle of the Colour value. A read must give the default instead of the half word
// "us".
const std::string kDamaged = "<OrvaneConfig><Size>20</Size><Colour>us";

enum class File { Missing, Present, Damaged, Empty };

struct Home {
    wxString dataDir;
    std::string config() const { return (dataDir + "/config.xml").ToStdString(); }
    std::string bad() const { return (dataDir + "/config.xml.bad").ToStdString(); }
    bool exists() const { return wxFileExists(config()); }
    std::string text() const { return testenv::ReadFile(config()); }
};

// Sets up a fresh home with config.xml in the wanted state. For Missing it returns before the data
// directory is made, so not even the folder is created here.
Home PrepareHome(File f)
{
    Home h{testenv::UseFreshHome()};
    wxString dummy;
    // The pending notice is static in cXmlStore and outlives a single store, so it has to be
    // drained before each test.
    cXmlStore::TakeRepairNotice(&dummy);       // a notice from an earlier test is not ours
    if (f == File::Missing)
        return h;
    wxFileName::Mkdir(h.dataDir, 0700, wxPATH_MKDIR_FULL);
    // File::Empty falls through to the empty string: the file exists but has no bytes, which
    // differs from Missing.
    const std::string content = f == File::Present ? kPresent : f == File::Damaged ? kDamaged : std::string();
    testenv::WriteFile(h.config(), content);
    return h;
}

struct ReadRow {
    const char* name;
    File file;
    bool package;             // "res.pkg" with "default_config.xml" exists
    bool writeBack;
    bool defaultsUsed;        // OpenConfig's answer
    const char* colour;       // what GetString("Colour") gives ("start" when unchanged)
    // The table also uses "empty root", for a file that loads but holds no Colour.
    const char* configAfter;  // "none", "defaults", "present", or "defaults+Extra"
    bool badKept;
};

// OpenConfig answers true only for the rows where config.xml is missing. A damaged or empty file
// is moved aside and replaced during the open, so the answer there is false although the values
// read are the defaults. Without the package there are no defaults to write: a missing file stays
// missing even with write-back, and a damaged one becomes an empty root.
const ReadRow kReadRows[] = {
    {"missing, write-back", File::Missing, true, true, true, "default", "defaults+Extra", false},
    {"missing, read only", File::Missing, true, false, true, "default", "none", false},
    {"missing, no package", File::Missing, false, true, true, "start", "none", false},
    {"present, write-back", File::Present, true, true, false, "user", "present", false},
    {"present, read only", File::Present, true, false, false, "user", "present", false},
    {"damaged, read only", File::Damaged, true, false, false, "default", "defaults", true},
    {"damaged, write-back", File::Damaged, true, true, false, "default", "defaults", true},
    {"empty file", File::Empty, true, false, false, "default", "defaults", true},
    {"damaged, no package", File::Damaged, false, false, false, "start", "empty root", true},
};

class SettingsRead : public testing::TestWithParam<ReadRow> {};

TEST_P(SettingsRead, Table)
{
    const ReadRow& r = GetParam();
    // The bundle must outlive the store calls below, because its destructor puts the previous
    // bundle directory back.
    settingsfx::ScopedBundle bundle({{"default_config.xml", kDefaults}}, r.package);
    Home h = PrepareHome(r.file);
    const std::string before = r.file == File::Damaged ? kDamaged : std::string();

    cXmlStore st;
    bool defaults = st.OpenConfig();
    wxString colour = "start";
    st.GetString("Colour", &colour);
    st.SetString("Extra", "x");               // reaches the file only through write-back
    // Extra is saved only when both arguments are true and the package exists. With a present
    // file, defaults is false and the new key is dropped even though write-back is asked for.
    st.CloseConfig(defaults, r.writeBack);

    EXPECT_EQ(defaults, r.defaultsUsed);
    EXPECT_EQ(colour, r.colour);
    std::string after = r.configAfter;
    if (after == "none") {
        EXPECT_FALSE(h.exists());
    } else {
        ASSERT_TRUE(h.exists());
        cXmlStore check;
        ASSERT_TRUE(check.LoadFile(h.config())) << "a replaced config.xml must load";
        // GetString leaves its target unchanged when the key is absent, so "none" still standing
        // afterwards means that the key is not in the file.
        wxString c = "none", extra = "none";
        check.GetString("Colour", &c);
        check.GetString("Extra", &extra);
        if (after == "present") {
            EXPECT_EQ(h.text(), kPresent) << "a read never changes an existing file";
        } else if (after == "empty root") {
            EXPECT_EQ(c, "none");
        } else {
            EXPECT_EQ(c, "default");
        }
        EXPECT_EQ(extra, after == "defaults+Extra" ? "x" : "none");
    }
    EXPECT_EQ(wxFileExists(h.bad()), r.badKept);
    if (r.badKept) {
        // The copy set aside must hold the exact bytes of the damaged file, including the zero
        // bytes of an empty one.
        EXPECT_EQ(testenv::ReadFile(h.bad()), r.file == File::Empty ? std::string() : before);
    }
    wxString badPath;
    EXPECT_EQ(cXmlStore::TakeRepairNotice(&badPath), r.badKept);
    if (r.badKept) {
        EXPECT_EQ(badPath.ToStdString(), h.bad());
    }
    EXPECT_FALSE(cXmlStore::TakeRepairNotice(&badPath)) << "the user is told once";
}

// Test names in gtest may hold only letters, digits and underscores, so other characters are
// replaced: "missing, write-back" becomes "missing__write_back". Row names must still differ after
// that.
INSTANTIATE_TEST_SUITE_P(Idiom, SettingsRead, testing::ValuesIn(kReadRows),
                         [](const testing::TestParamInfo<ReadRow>& i) {
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return n;
                         });

struct UpdateRow {
    const char* name;
    File file;
    bool package;
    bool loaded;              // OpenConfigForUpdate's answer
    const char* colourAfter;  // "none" when no file
    const char* sizeAfter;
};

// A damaged file is repaired on opening and then counts as loaded, so the new size is kept.
// Without the package the repair leaves an empty root, to which SetInt adds Size; Colour stays
// absent and reads as the empty start value.
const UpdateRow kUpdateRows[] = {
    {"present", File::Present, true, true, "user", "30"},
    {"missing", File::Missing, true, false, "none", "none"},
    {"damaged", File::Damaged, true, true, "default", "30"},
    {"damaged, no package", File::Damaged, false, true, "", "30"},
};

class SettingsUpdate : public testing::TestWithParam<UpdateRow> {};

TEST_P(SettingsUpdate, Table)
{
    const UpdateRow& r = GetParam();
    settingsfx::ScopedBundle bundle({{"default_config.xml", kDefaults}}, r.package);
    Home h = PrepareHome(r.file);

    cXmlStore st;
    bool loaded = st.OpenConfigForUpdate();
    EXPECT_EQ(loaded, r.loaded);
    st.SetInt("Size", 30);
    // SaveConfig runs even when nothing was loaded, to show that it then writes no file.
    st.SaveConfig();

    if (std::string(r.colourAfter) == "none") {
        EXPECT_FALSE(h.exists()) << "an update never creates config.xml";
        return;
    }
    cXmlStore check;
    ASSERT_TRUE(check.LoadFile(h.config()));
    wxString colour, size;
    check.GetString("Colour", &colour);
    check.GetString("Size", &size);
    EXPECT_EQ(colour, r.colourAfter);
    EXPECT_EQ(size, r.sizeAfter) << "the update is saved, not dropped";
}

INSTANTIATE_TEST_SUITE_P(Idiom, SettingsUpdate, testing::ValuesIn(kUpdateRows),
                         [](const testing::TestParamInfo<UpdateRow>& i) {
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return n;
                         });

TEST(SettingsUpdate, PresentFileKeepsEveryOtherKeyItsOrderAndDefaults)
{
    settingsfx::ScopedBundle bundle({{"default_config.xml", kDefaults}});
    // Missing gives just the fresh home, so the test can write a file of its own with keys that
    // are not in the defaults.
    Home h = PrepareHome(File::Missing);
    wxFileName::Mkdir(h.dataDir, 0700, wxPATH_MKDIR_FULL);
    const std::string file = Xml("<OrvaneConfig>\n  <A default=\"3\"/>\n  <Size>20</Size>\n  <B>b</B>\n</OrvaneConfig>\n");
    testenv::WriteFile(h.config(), file);
    cXmlStore st;
    ASSERT_TRUE(st.OpenConfigForUpdate());
    st.SetInt("Size", 21);
    st.SaveConfig();
    std::string expected = file;
    // Only the digits of Size may change. The replacement takes the first "20" in the text, so
    // nothing placed before Size may contain it.
    expected.replace(expected.find("20"), 2, "21");
    EXPECT_EQ(h.text(), expected);
}

TEST(SettingsUpdate, SecondRepairOverwritesTheEarlierBadCopy)
{
    settingsfx::ScopedBundle bundle({{"default_config.xml", kDefaults}});
    Home h = PrepareHome(File::Damaged);
    {
        cXmlStore st;
        // The argument is evaluated first, so the config is opened and repaired before CloseConfig
        // runs. This makes the first .bad copy.
        st.CloseConfig(st.OpenConfig(), false);
    }
    testenv::WriteFile(h.config(), "second damage");
    {
        cXmlStore st;
        // The second repair goes through the update path, and its copy must replace the one that
        // the read path left.
        ASSERT_TRUE(st.OpenConfigForUpdate());
        st.SaveConfig();
    }
    EXPECT_EQ(testenv::ReadFile(h.bad()), "second damage");
    wxString bad;
    EXPECT_TRUE(cXmlStore::TakeRepairNotice(&bad));
}

}  // namespace
