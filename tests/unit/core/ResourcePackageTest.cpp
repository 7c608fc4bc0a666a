// The resource packages: members stored and deflated, read once and again when the file
// changes, and damaged packages that give no members instead of wrong ones.
#include "SettingsFixtures.h"
#include "TestEnv.h"
#include "settings/cResourcePackage.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::string Unpacked(const cResourcePackage& p, const char* name)
{
    const cResourcePackage::Member* m = p.Find(name);
    std::string bytes;
    if (!m || !p.Extract(*m, &bytes))
        return "<none>";
    return bytes;
}

// A package with one stored and one deflated member.
std::string MixedPackage(const wxString& path)
{
    {
        // The inner scope destroys the zip stream and then the file stream, so the package is
        // complete on disk before it is read back below.
        wxFFileOutputStream file(path, "wb");
        wxZipOutputStream zip(file);
        auto* stored = new wxZipEntry("gfx/knife.png");
        stored->SetMethod(wxZIP_METHOD_STORE);
        // The zip stream takes ownership of the entry, so it is not deleted here.
        zip.PutNextEntry(stored);
        // The length 10 leaves off the final "d" of the 11 bytes, so the member holds "\x89PNG
        // store", which is what the tests expect.
        zip.Write("\x89PNG stored", 10);
        zip.PutNextEntry("default_config.xml");
        // The long run of spaces gives deflate something to shrink: 2015 bytes of text become far
        // fewer in the package.
        const std::string xml = "<c>" + std::string(2000, ' ') + "<K>5</K></c>";
        zip.Write(xml.data(), xml.size());
        zip.Close();
    }
    return testenv::ReadFile(path.ToStdString());
}

TEST(ResourcePackage, StoredAndDeflatedMembers)
{
    wxString path = testenv::MakeTempDir() + "/res.pkg";
    MixedPackage(path);
    auto p = cResourcePackage::Open(path);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Members().size(), 2u);
    EXPECT_EQ(Unpacked(*p, "gfx/knife.png"), "\x89PNG store");
    EXPECT_EQ(Unpacked(*p, "default_config.xml"), "<c>" + std::string(2000, ' ') + "<K>5</K></c>");
    EXPECT_EQ(Unpacked(*p, "missing.xml"), "<none>");
    EXPECT_FALSE(cResourcePackage::Open(testenv::MakeTempDir() + "/none.pkg"));
}

TEST(ResourcePackage, ReadOnceAndAgainWhenTheFileChanges)
{
    wxString path = testenv::MakeTempDir() + "/drivers.pkg";
    ASSERT_TRUE(settingsfx::WriteZip(path, {{"A.xml", "<d>first</d>"}}));
    auto first = cResourcePackage::Open(path);
    EXPECT_EQ(cResourcePackage::Open(path), first) << "the same file is not read twice";
    // The new text is 21 bytes against 12, so the two versions differ in length as well as in
    // content.
    ASSERT_TRUE(settingsfx::WriteZip(path, {{"A.xml", "<d>second, longer</d>"}}));
    auto second = cResourcePackage::Open(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(Unpacked(*second, "A.xml"), "<d>second, longer</d>");
    EXPECT_EQ(Unpacked(*first, "A.xml"), "<d>first</d>") << "a store still holding the old package keeps it";
}

// Every cut-off length of a package and a package with one changed byte anywhere: no crash, and
// a member comes out whole and right or not at all.
TEST(ResourcePackage, DamagedPackagesGiveNoWrongMembers)
{
    const std::string good = MixedPackage(testenv::MakeTempDir() + "/res.pkg");
    const std::string png = "\x89PNG store", xml = "<c>" + std::string(2000, ' ') + "<K>5</K></c>";
    // Builds the package straight from bytes, without a file or Open. A member that refuses to
    // extract is accepted; one that does extract must match its original content exactly.
    auto check = [&](const std::string& bytes, const std::string& what) {
        cResourcePackage p(bytes);
        for (const cResourcePackage::Member& m : p.Members()) {
            std::string out;
            if (!p.Extract(m, &out))
                continue;
            if (m.name == "gfx/knife.png")
                EXPECT_EQ(out, png) << what;
            else if (m.name == "default_config.xml")
                EXPECT_EQ(out, xml) << what;
            else
                EXPECT_TRUE(out == png || out == xml) << what;   // a name that changed
        }
    };
    // Stops one byte short of the full length, so every package tried here is really cut; n = 0
    // gives an empty one.
    for (std::size_t n = 0; n < good.size(); ++n)
        check(good.substr(0, n), "cut at " + std::to_string(n));
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        // XOR with a non-zero value always changes the byte, for example 'P' 0x50 becomes 0x0A.
        // Each round starts from a fresh copy, so just one byte differs.
        bad[i] = char(bad[i] ^ 0x5a);
        check(bad, "byte " + std::to_string(i) + " changed");
    }
    EXPECT_TRUE(cResourcePackage(std::string("not a package at all")).Members().empty());
    EXPECT_TRUE(cResourcePackage(std::string()).Members().empty());
}

// A package of stored members whose names are written byte for byte as given.
std::string PackageWithNames(const std::vector<std::string>& names)
{
    std::string out, directory;
    // Zip numbers are little-endian: 0x4b50 is written as 0x50 0x4B, the letters "PK". u32 writes
    // its low half first for the same reason.
    auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); };
    auto u32 = [&](std::string& s, unsigned long v) { u16(s, unsigned(v & 0xFFFF)); u16(s, unsigned(v >> 16)); };
    for (const std::string& name : names) {
        // The directory entry must point back to this local header. A header takes 30 bytes plus
        // the name, so after a first name of 21 bytes the second member starts at 51.
        const unsigned long local = out.size();
        u32(out, 0x04034b50); u16(out, 10); u16(out, 0); u16(out, 0); u16(out, 0); u16(out, 0);
        // The members are empty, so zero is right for both sizes and also for the CRC-32. The
        // flags above are zero too, so nothing in the package says which encoding a name has.
        u32(out, 0); u32(out, 0); u32(out, 0); u16(out, unsigned(name.size())); u16(out, 0);
        out += name;
        u32(directory, 0x02014b50); u16(directory, 20); u16(directory, 10); u16(directory, 0); u16(directory, 0);
        u16(directory, 0); u16(directory, 0); u32(directory, 0); u32(directory, 0); u32(directory, 0);
        u16(directory, unsigned(name.size())); u16(directory, 0); u16(directory, 0); u16(directory, 0);
        u16(directory, 0); u32(directory, 0); u32(directory, local);
        directory += name;
    }
    // The directory is gathered separately because it has to follow all the members; the end
    // record needs its offset and size.
    const unsigned long at = out.size();
    out += directory;
    u32(out, 0x06054b50); u16(out, 0); u16(out, 0); u16(out, unsigned(names.size())); u16(out, unsigned(names.size()));
    u32(out, directory.size()); u32(out, at); u16(out, 0);
    return out;
}

TEST(ResourcePackage, MemberNamesInUtf8OrLatin1)
{
    // The literals are split after the hex escapes because the "a" that follows would otherwise be
    // read as another hex digit. A lone 0xE7 before "a" is not valid UTF-8, so that name has to be
    // taken as Latin-1; 0x7F is still plain ASCII.
    const cResourcePackage p(PackageWithNames({"languages/English.xml", "languages/Fran\xC3\xA7" "ais.xml",
                                               "languages/Fran\xE7" "ais2.xml", "a\x7F.xml"}));
    std::vector<wxString> names;
    for (const cResourcePackage::Member& m : p.Members())
        names.push_back(m.name);
    const std::vector<wxString> expected = {"languages/English.xml", wxString::FromUTF8("languages/Fran\xC3\xA7" "ais.xml"),
                                            wxString::FromUTF8("languages/Fran\xC3\xA7" "ais2.xml"), "a\x7F.xml"};
    EXPECT_EQ(names, expected);
    for (const wxString& name : expected) {
        const cResourcePackage::Member* m = p.Find(name);
        // Starts non-empty so that the check also proves Extract replaces the old content, even
        // for an empty member.
        std::string bytes = "x";
        EXPECT_TRUE(m && p.Extract(*m, &bytes) && bytes.empty()) << name;
    }
}

TEST(ResourcePackage, ListingTakesTheFilesOfOneFolder)
{
    wxString pkg = testenv::MakeTempDir() + "/res.pkg";
    ASSERT_TRUE(settingsfx::WriteZip(pkg, {{"default_config.xml", "<c/>"}, {"languages/English.xml", "<L/>"},
                                           {"languages/old/Klingon.xml", "<L/>"}, {"readme.txt", "x"}}));
    // Each call opens its own store and reads names until an empty one marks the end. Collecting
    // them in a set keeps the checks independent of member order.
    auto list = [&](const char* filter) {
        cXmlStore st;
        st.ZipOpen(pkg, filter);
        std::set<std::string> found;
        for (wxString m = st.ZipNextMember(); !m.empty(); m = st.ZipNextMember())
            found.insert(m.ToStdString());
        return found;
    };
    // The star does not cross a slash: "languages/English.xml" is left out here, and
    // "languages/old/Klingon.xml" is left out of the next listing.
    EXPECT_EQ(list("*.xml"), (std::set<std::string>{"default_config.xml"}));
    EXPECT_EQ(list("languages/*.xml"), (std::set<std::string>{"languages/English.xml"}));
    EXPECT_EQ(list("*"), (std::set<std::string>{"default_config.xml", "readme.txt"}));
}

}  // namespace
