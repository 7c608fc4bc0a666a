// The XML store: value rules of the getters, setter formats, insertion of new keys, saving,
// text lookup by id, cursor navigation and zip members.
#include "SettingsFixtures.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <cfloat>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>

using settingsfx::Xml;

namespace {

// Loads the root "<c>" with the given children into st.
bool LoadChildren(cXmlStore& st, const std::string& children)
{
    // The children follow "<c>" with nothing between, so after loading the cursor stands on the
    // first of them, the place where lookups begin.
    wxString path = testenv::MakeTempDir("orvane-xml") + "/store.xml";
    // Broken markup in children surfaces as a false return, which callers assert on before they
    // read anything.
    testenv::WriteFile(path.ToStdString(), Xml("<c>" + children + "</c>\n"));
    return st.LoadFile(path);
}

// Reads key K through one getter twice, with two different starting values: "unchanged" when
// both survive, else the value read (which must not depend on the starting value).
std::string ReadWith(const cXmlStore& st, const std::string& getter)
{
    // One starting value would not do: a getter that reads 4242 into a variable already holding
    // 4242 looks idle. The second variable starts at -4242 and moves to 4242, so the read is
    // noticed.
    auto twice = [](auto a, auto b, auto read, auto show) -> std::string {
        auto x = a, y = b;
        read(&x);
        read(&y);
        // Both must survive. Reading "false" into a pair of false and true leaves the first alone
        // but moves the second, so it is reported as "false" and not as "unchanged".
        if (x == a && y == b)
            return "unchanged";
        // Shown as text, the two results can be compared with each other and returned for any type
        // through the same lambda.
        std::string sx = show(x), sy = show(y);
        return sx == sy ? sx : "depends on the start value: " + sx + " / " + sy;
    };
    auto num = [](auto v) { return std::to_string(v); };
    // Nine significant digits tell a float from a double: 0.1 read as float and widened shows
    // 0.100000001, read as double it shows 0.1. snprintf follows the numeric locale, so the
    // expected texts with "." need one with a decimal point.
    auto real = [](double v) { char b[64]; snprintf(b, sizeof b, "%.9g", v); return std::string(b); };
    if (getter == "String")
        return twice(wxString("s1"), wxString("s2"), [&](wxString* v) { st.GetString("K", v); },
                     [](const wxString& v) { return "'" + v.ToStdString(wxConvUTF8) + "'"; });
    // Done by hand because arrays handed to the auto parameters above would decay to pointers, and
    // the comparison would then look at addresses and not at characters.
    if (getter == "CString") {
        char a[32] = "s1", b[32] = "s2";
        st.GetCString("K", a, sizeof a);
        st.GetCString("K", b, sizeof b);
        if (!strcmp(a, "s1") && !strcmp(b, "s2"))
            return "unchanged";
        return "'" + std::string(a) + "'";
    }
    // Bool and Bool8 both call GetBool; the pointer type picks the overload, bool here and uint8_t
    // below.
    if (getter == "Bool")
        return twice(false, true, [&](bool* v) { st.GetBool("K", v); }, [](bool v) { return std::string(v ? "true" : "false"); });
    if (getter == "Bool8")
        return twice(uint8_t(0), uint8_t(1), [&](uint8_t* v) { st.GetBool("K", v); }, [](uint8_t v) { return std::string(v ? "true" : "false"); });
    // The starting values are numbers that no row expects, so a failing row shows clearly which
    // value came from the variable and which from the file.
    if (getter == "Int")
        return twice(int32_t(4242), int32_t(-4242), [&](int32_t* v) { st.GetInt("K", v); }, num);
    if (getter == "UInt")
        return twice(uint32_t(4242), uint32_t(4343), [&](uint32_t* v) { st.GetUInt("K", v); }, num);
    if (getter == "Long")
        return twice(int64_t(4242), int64_t(-4242), [&](int64_t* v) { st.GetLong("K", v); }, num);
    if (getter == "ULong")
        return twice(uint64_t(4242), uint64_t(4343), [&](uint64_t* v) { st.GetULong("K", v); }, num);
    // 42.5 has an exact binary form, so the test for equality holds for an untouched variable. A
    // NaN that got through would equal neither start and would be shown, failing the rows that
    // expect 0.
    if (getter == "Double")
        return twice(42.5, -42.5, [&](double* v) { st.GetDouble("K", v); }, real);
    if (getter == "Float")
        return twice(42.5f, -42.5f, [&](float* v) { st.GetFloat("K", v); }, [&](float v) { return real(v); });
    // A misspelt getter in a row yields a text that no row expects, so the row fails and does not
    // pass unnoticed.
    return "no such getter";
}

// The members point to string literals, which live as long as the program, so the copies that the
// test framework makes of a row stay valid.
struct ValueRow {
    const char* children;   // inside the root element; the key is always K
    // The part after "Get" in the method's name, except Bool8, which stands for GetBool with a
    // uint8_t pointer.
    const char* getter;
    const char* expected;
};

// Out of range has two meanings here. A number that fits 64 bits is cut to its low 32: 4294967301
// is 2^32 + 5 and reads as 5, 3000000000 less 2^32 gives -1294967296. A number too big for 64 bits
// reads as 0 through each integer getter. Text that is no number also writes 0, unlike a missing
// key, which writes nothing. In the 8-bit copy one character becomes one "_", however many bytes
// it takes in UTF-8, so "Grüße" gives "Gr__e".
const ValueRow kValueRows[] = {
    // "-" and "CLEAR" clear every kind of variable.
    {"<K>-</K>", "String", "''"}, {"<K>-</K>", "CString", "''"}, {"<K>-</K>", "Bool", "false"},
    {"<K>-</K>", "Bool8", "false"}, {"<K>-</K>", "Int", "0"}, {"<K>-</K>", "UInt", "0"},
    {"<K>-</K>", "Long", "0"}, {"<K>-</K>", "ULong", "0"}, {"<K>-</K>", "Double", "0"},
    {"<K>-</K>", "Float", "0"},
    {"<K>CLEAR</K>", "String", "''"}, {"<K>CLEAR</K>", "CString", "''"}, {"<K>CLEAR</K>", "Bool", "false"},
    {"<K>CLEAR</K>", "Int", "0"}, {"<K>CLEAR</K>", "ULong", "0"}, {"<K>CLEAR</K>", "Double", "0"},
    {"<K>CLEAR</K>", "Float", "0"},
    // Missing, empty and differently spelt keys leave the variable alone.
    {"<A>1</A>", "String", "unchanged"}, {"<A>1</A>", "Int", "unchanged"}, {"<A>1</A>", "Double", "unchanged"},
    {"<A>1</A>", "CString", "unchanged"}, {"<A>1</A>", "Bool", "unchanged"}, {"<A>1</A>", "ULong", "unchanged"},
    {"<K/>", "String", "unchanged"}, {"<K/>", "Int", "unchanged"}, {"<K></K>", "Bool", "unchanged"},
    {"<k>5</k>", "Int", "unchanged"}, {"<K><![CDATA[]]></K>", "Int", "unchanged"},
    // The "default" attribute stands in for an empty element only.
    {"<K default=\"3\"/>", "Int", "3"}, {"<K default=\"3\"/>", "String", "'3'"},
    {"<K default=\"3\">5</K>", "Int", "5"}, {"<K default=\"-\"/>", "Int", "0"},
    {"<K default=\"-\"/>", "String", "''"}, {"<K default=\"\"/>", "Int", "unchanged"},
    // The first key of the level counts.
    {"<K>1</K><K>2</K>", "Int", "1"},
    // Integers by the C library's rules; the low 32 bits for the 32-bit getters.
    {"<K>12abc</K>", "Int", "12"}, {"<K>12abc</K>", "Long", "12"}, {"<K> 7</K>", "Int", "7"},
    {"<K>+7</K>", "Int", "7"}, {"<K>abc</K>", "Int", "0"}, {"<K>abc</K>", "ULong", "0"},
    {"<K>-12</K>", "Int", "-12"}, {"<K>3000000000</K>", "Int", "-1294967296"},
    {"<K>4294967301</K>", "Int", "5"}, {"<K>4294967301</K>", "UInt", "5"},
    {"<K>-1</K>", "UInt", "4294967295"}, {"<K>-1</K>", "ULong", "18446744073709551615"},
    {"<K>18446744073709551615</K>", "ULong", "18446744073709551615"},
    {"<K>99999999999999999999</K>", "Long", "0"}, {"<K>99999999999999999999</K>", "ULong", "0"},
    {"<K>99999999999999999999</K>", "Int", "0"}, {"<K>99999999999999999999</K>", "Bool", "false"},
    {"<K>-9223372036854775808</K>", "Long", "-9223372036854775808"},
    // Booleans are numbers: words are not.
    {"<K>true</K>", "Bool", "false"}, {"<K>true</K>", "Bool8", "false"}, {"<K>2</K>", "Bool", "true"},
    {"<K>-1</K>", "Bool", "true"}, {"<K>0</K>", "Bool8", "false"}, {"<K>1</K>", "Bool8", "true"},
    // Reals: "." always, a lone "," is a typed decimal separator, "," beside "." groups thousands.
    {"<K>1.5xyz</K>", "Double", "1.5"}, {"<K>1.5 mm</K>", "Float", "1.5"}, {"<K>-2.25</K>", "Double", "-2.25"},
    {"<K>1,5</K>", "Double", "1.5"}, {"<K>1,5</K>", "Float", "1.5"}, {"<K>1,234.5</K>", "Double", "1234.5"},
    {"<K>abc</K>", "Double", "0"}, {"<K>1e999</K>", "Double", "0"}, {"<K>nan</K>", "Double", "0"},
    {"<K>inf</K>", "Double", "0"}, {"<K>1e300</K>", "Float", "0"}, {"<K>1e300</K>", "Double", "1e+300"},
    {"<K>0.1</K>", "Float", "0.100000001"}, {"<K>  3.75</K>", "Double", "3.75"},
    // Strings as stored; the 8-bit copy replaces what is not ASCII.
    {"<K>Grüße &amp; &lt;Co&gt;</K>", "String", "'Grüße & <Co>'"},
    {"<K>Grüße</K>", "CString", "'Gr__e'"},
    {"<K>12abc</K>", "String", "'12abc'"},
};

// Carries no state; it only ties the rows to the test below, where each row runs as a test of its
// own with a fresh store.
class ValueRule : public testing::TestWithParam<ValueRow> {};

TEST_P(ValueRule, GetterFollowsTheRule)
{
    const ValueRow& r = GetParam();
    cXmlStore st;
    ASSERT_TRUE(LoadChildren(st, r.children));
    // The message repeats the XML and the getter, since the generated test name holds just the
    // row's index.
    EXPECT_EQ(ReadWith(st, r.getter), r.expected) << r.children << " through Get" << r.getter;
}

// Rows are numbered by position, so a row inserted in the middle shifts the test names of those
// after it.
INSTANTIATE_TEST_SUITE_P(Table, ValueRule, testing::ValuesIn(kValueRows));

// The getters have to cope with a store that has no tree at all, both before the first load and
// after one that failed.
TEST(XmlStoreGetters, WithoutDocumentEveryVariableStays)
{
    cXmlStore st;
    for (const char* g : {"String", "CString", "Bool", "Bool8", "Int", "UInt", "Long", "ULong", "Double", "Float"})
        EXPECT_EQ(ReadWith(st, g), "unchanged") << g;
    // The raw lookup has no variable to leave alone, so it reports a missing value as an empty
    // string.
    EXPECT_EQ(st.GetValue("K"), "");
    // A failed load leaves an empty document: still nothing to read.
    EXPECT_FALSE(st.LoadFile(testenv::MakeTempDir() + "/missing.xml"));
    EXPECT_EQ(ReadWith(st, "Int"), "unchanged");
    EXPECT_FALSE(st.LoadFile("ab"));
}

// GetValue applies the default and turns "-" into "CLEAR", so its callers meet a single spelling.
// GetDefaultAttribute looks at the attribute alone and needs an element with content: "E" has
// default 3 but no child, so GetValue gives "3" and GetDefaultAttribute gives nothing.
TEST(XmlStoreGetters, RawValueAndDefaultAttribute)
{
    cXmlStore st;
    ASSERT_TRUE(LoadChildren(st, "<E default=\"3\"/><F default=\"3\">5</F><G>-</G><H>CLEAR</H><I default=\"-\">x</I>"));
    EXPECT_EQ(st.GetValue("E"), "3");
    EXPECT_EQ(st.GetValue("F"), "5");
    EXPECT_EQ(st.GetValue("G"), "CLEAR");
    EXPECT_EQ(st.GetValue("H"), "CLEAR");
    EXPECT_EQ(st.GetDefaultAttribute("E"), "");     // no child
    EXPECT_EQ(st.GetDefaultAttribute("F"), "3");
    EXPECT_EQ(st.GetDefaultAttribute("G"), "");     // "-" becomes empty
    EXPECT_EQ(st.GetDefaultAttribute("I"), "");
    EXPECT_EQ(st.GetDefaultAttribute("none"), "");
}

// The size counts the terminator. With size 4 "abcdefghij" is cut to "abc" plus the NUL, 11 is the
// smallest size that holds all ten letters, and 1 leaves room for the NUL only.
TEST(XmlStoreGetters, CStringNeverWritesPastTheBuffer)
{
    cXmlStore st;
    ASSERT_TRUE(LoadChildren(st, "<K>abcdefghij</K>"));
    struct { std::size_t size; const char* expected; } rows[] = {{1, ""}, {4, "abc"}, {11, "abcdefghij"}, {32, "abcdefghij"}};
    for (const auto& r : rows) {
        char buf[40];
        // The filler contains no NUL, so the string comparison can succeed only if the getter
        // terminated the text itself.
        std::memset(buf, '#', sizeof buf);
        st.GetCString("K", buf, r.size);
        EXPECT_STREQ(buf, r.expected) << r.size;
        // Bytes from the given size onward belong to someone else and must keep the filler. What
        // lies between the terminator and the size is not checked, so padding there is allowed.
        for (std::size_t i = r.size; i < sizeof buf; ++i)
            ASSERT_EQ(buf[i], '#') << "byte " << i << " written with size " << r.size;
    }
    char untouched = 'x';
    // With size 0 there is no room even for the terminator, so nothing may be written.
    st.GetCString("K", &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

// ---- setters ----

struct SetterRow {
    // Used only in the failure message.
    const char* name;
    // A function and not a value, because each row calls a setter with its own argument type.
    std::function<void(cXmlStore&)> set;
    // The stored text in UTF-8, compared before any getter has interpreted it.
    const char* text;
};

// Reals are written with six decimals, so 2.0000005 becomes 2.000001. Unsigned numbers are written
// as the signed number with the same bits: 3000000000 becomes -1294967296 and the largest 64-bit
// value becomes -1. The 8-bit setter takes its bytes as Latin-1, so E9 is stored as the two UTF-8
// bytes C3 A9. In the literals the "t" ends the hex escape; a hex digit in its place would be
// swallowed by it.
std::vector<SetterRow> SetterRows()
{
    return {
        {"Double 0.1", [](cXmlStore& s) { s.SetDouble("K", 0.1); }, "0.100000"},
        {"Double -2.5", [](cXmlStore& s) { s.SetDouble("K", -2.5); }, "-2.500000"},
        {"Double big", [](cXmlStore& s) { s.SetDouble("K", 1234567.125); }, "1234567.125000"},
        {"Double rounds", [](cXmlStore& s) { s.SetDouble("K", 2.0000005); }, "2.000001"},
        {"Float 0.1", [](cXmlStore& s) { s.SetFloat("K", 0.1f); }, "0.100000"},
        {"Float 10.0", [](cXmlStore& s) { s.SetFloat("K", 10.0f); }, "10.000000"},
        {"Bool true", [](cXmlStore& s) { s.SetBool("K", true); }, "1"},
        {"Bool false", [](cXmlStore& s) { s.SetBool("K", false); }, "0"},
        {"Int", [](cXmlStore& s) { s.SetInt("K", -5); }, "-5"},
        {"UInt 3e9", [](cXmlStore& s) { s.SetUInt("K", 3000000000u); }, "-1294967296"},
        {"Long min", [](cXmlStore& s) { s.SetLong("K", std::numeric_limits<int64_t>::min()); }, "-9223372036854775808"},
        {"ULong max", [](cXmlStore& s) { s.SetULong("K", std::numeric_limits<uint64_t>::max()); }, "-1"},
        {"ULong 2^63", [](cXmlStore& s) { s.SetULong("K", uint64_t(1) << 63); }, "-9223372036854775808"},
        {"CString Latin-1", [](cXmlStore& s) { s.SetCString("K", "\xE9t\xE9"); }, "\xC3\xA9t\xC3\xA9"},
        {"String", [](cXmlStore& s) { s.SetString("K", wxString::FromUTF8("a & <b> ü")); }, "a & <b> \xC3\xBC"},
    };
}

// Run once per numeric locale with the same expectations, since the file format must not change
// with the user's settings. The argument only labels failures.
void CheckSetterFormats(const char* where)
{
    for (const SetterRow& r : SetterRows()) {
        cXmlStore st;
        // K already exists at the cursor, so the setter replaces its text. A setter that inserted
        // a new key would put it in front of the cursor, and the lookup below would still find
        // "old".
        ASSERT_TRUE(LoadChildren(st, "<K>old</K>"));
        r.set(st);
        EXPECT_EQ(st.GetValue("K").ToStdString(wxConvUTF8), r.text) << r.name << " " << where;
    }
}

TEST(XmlStoreSetters, Formats)
{
    CheckSetterFormats("in the C locale");
}

// A German numeric locale (decimal ",", thousands "."): prepared when the system has none.
bool UseGermanNumbers(std::string* previous)
{
    *previous = setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale returns null and changes nothing, so the names can be tried in turn. The
    // first that works stays in force, and the caller has to put back the locale saved in
    // previous.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (setlocale(LC_NUMERIC, name))
            return true;
    // The compiled locale goes into a directory named like the locale itself, because that is the
    // name glibc looks for below LOCPATH.
    wxString dir = testenv::MakeTempDir("orvane-locale");
    wxString cmd = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8";
    // A synchronous wxExecute returns the exit code, or -1 when the command could not be started;
    // both count as "no locale here".
    if (wxExecute(cmd, wxEXEC_SYNC | wxEXEC_NODISABLE) != 0)
        return false;
    // Only for this one lookup: with LOCPATH set, glibc looks nowhere else.
    wxString oldPath;
    // Remembers whether the variable was set at all, since unset and empty are different states to
    // go back to.
    bool hadPath = wxGetEnv("LOCPATH", &oldPath);
    wxSetEnv("LOCPATH", dir);
    // Once setlocale has loaded the locale it stays active, so LOCPATH can be put back before the
    // function returns.
    bool ok = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (hadPath)
        wxSetEnv("LOCPATH", oldPath);
    else
        wxUnsetEnv("LOCPATH");
    return ok;
}

TEST(XmlStoreSetters, FormatsAndReadingUnderGermanNumbers)
{
    // A copy is needed, because a later setlocale call may overwrite the string that an earlier
    // one returned.
    std::string previous;
    if (!UseGermanNumbers(&previous))
        GTEST_SKIP() << "no German locale on this system";
    // Proves that the locale really took effect; with a "." the checks below would pass without
    // testing anything.
    ASSERT_EQ(std::string(localeconv()->decimal_point), ",");
    CheckSetterFormats("under de_DE");
    struct { const char* text; double value; } reads[] = {{"1.5", 1.5}, {"1,5", 1.5}, {"1,234.5", 1234.5}, {"-0.25", -0.25}};
    for (const auto& r : reads) {
        cXmlStore st;
        ASSERT_TRUE(LoadChildren(st, std::string("<K>") + r.text + "</K>"));
        // A start value that no row expects, so a getter that wrote nothing fails the comparison.
        double d = 99;
        st.GetDouble("K", &d);
        EXPECT_DOUBLE_EQ(d, r.value) << r.text;
    }
    // The locale belongs to the whole process, so the tests that follow would otherwise run with
    // German numbers.
    setlocale(LC_NUMERIC, previous.c_str());
}

// The two halves have to fit together: SetUInt stores 3000000000 as -1294967296, and GetUInt takes
// the low 32 bits of that, which are 3000000000 again. The 64-bit pair does the same by way of -1.
TEST(XmlStoreSetters, WideUnsignedValuesReadBackUnchanged)
{
    cXmlStore st;
    ASSERT_TRUE(LoadChildren(st, "<U>0</U><L>0</L>"));
    st.SetUInt("U", 3000000000u);
    st.SetULong("L", std::numeric_limits<uint64_t>::max());
    uint32_t u = 0;
    uint64_t l = 0;
    st.GetUInt("U", &u);
    st.GetULong("L", &l);
    EXPECT_EQ(u, 3000000000u);
    EXPECT_EQ(l, std::numeric_limits<uint64_t>::max());
}

// An element without content has no text node to change, so the setter must create one. Without it
// GetValue would go on returning the default, 3.
TEST(XmlStoreSetters, EmptyElementGetsItsValueAsText)
{
    cXmlStore st;
    ASSERT_TRUE(LoadChildren(st, "<K default=\"3\"/>"));
    st.SetInt("K", 9);
    EXPECT_EQ(st.GetValue("K"), "9");
}

TEST(XmlStoreSetters, NewKeyGoesFirstUnderTheRootAndStaysBehindTheCursor)
{
    wxString path = testenv::MakeTempDir() + "/config.xml";
    testenv::WriteFile(path.ToStdString(), Xml("<c>\n  <A>1</A>\n  <B>2</B>\n</c>\n"));
    cXmlStore st;
    ASSERT_TRUE(st.LoadFile(path));
    st.SetInt("New", 7);
    // Asks the tree directly, since the store's own lookup cannot see a key that lies before the
    // cursor.
    wxXmlNode* first = st.GetDocument()->GetRoot()->GetChildren();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), "New");
    EXPECT_EQ(st.GetValue("New"), "");          // lookups start at the cursor, after the new key
    st.SetInt("New", 8);                         // so a second set adds another one in front
    // Both "New" elements are written; the setter does not merge duplicates.
    st.Save(path);
    st.Close();

    // A fresh load puts the cursor on the first child, which is now the "New" set last. The first
    // key of a level counts, so 8 is read and not 7.
    cXmlStore again;
    ASSERT_TRUE(again.LoadFile(path));
    int32_t v = 0;
    again.GetInt("New", &v);
    EXPECT_EQ(v, 8);
    std::vector<wxString> names;
    for (wxXmlNode* n = again.GetDocument()->GetRoot()->GetChildren(); n; n = n->GetNext())
        names.push_back(n->GetName());
    // Elements only: the blank text between the tags is not part of the loaded tree.
    EXPECT_EQ(names, (std::vector<wxString>{"New", "New", "A", "B"}));
}

TEST(XmlStoreSave, KeepsOrderDefaultsAndIndentAndReplacesTheFileWhole)
{
    wxString dir = testenv::MakeTempDir();
    wxString path = dir + "/config.xml";
    std::string original = Xml("<c>\n  <A default=\"3\"/>\n  <B>x</B>\n  <C default=\"1\">2</C>\n</c>\n");
    testenv::WriteFile(path.ToStdString(), original);
    cXmlStore st;
    ASSERT_TRUE(st.LoadFile(path));
    ASSERT_TRUE(st.Save(path));
    // The bytes must match exactly, so the indent, the short form of an empty element and the
    // default attributes all survive a load and save.
    EXPECT_EQ(testenv::ReadFile(path.ToStdString()), original);

    // "&", "<" and ">" must be escaped on writing and "ü" must pass through UTF-8, or the second
    // store would read a different path or refuse the file.
    st.SetString("B", wxString::FromUTF8("/home/jürgen/Skilt & <Co>.ov"));
    ASSERT_TRUE(st.Save(path));
    st.Close();
    EXPECT_FALSE(wxFileExists(path + ".tmp"));
    cXmlStore again;
    ASSERT_TRUE(again.LoadFile(path));
    wxString s;
    again.GetString("B", &s);
    EXPECT_EQ(s.ToStdString(wxConvUTF8), "/home/jürgen/Skilt & <Co>.ov");
    EXPECT_EQ(again.GetDefaultAttribute("C"), "1");

    // Lists the directory as well, which finds a leftover under any name and not just ".tmp".
    wxArrayString files;
    wxDir::GetAllFiles(dir, &files);
    EXPECT_EQ(files.size(), 1u) << "only config.xml, no temporary left over";
}

// A settings file is kept parsed between reads; what a store reads is still what the file holds
// at that moment, however quickly it was rewritten, and what one store changes without saving
// is nothing the next one sees.
TEST(XmlStoreLoad, EveryReadSeesTheFileAsItIs)
{
    wxString path = testenv::MakeTempDir() + "/config.xml";
    // Each call uses a new store, so the result rests on the file and on what is kept between
    // stores. -1 means that the load failed or the key was not there.
    auto value = [&path] {
        cXmlStore st;
        int32_t a = -1;
        if (st.LoadFile(path))
            st.GetInt("A", &a);
        return a;
    };
    // The rewritten texts all have the same length and follow each other at once, so neither the
    // size nor a coarse time stamp is enough to notice the change. The last round, i = 19, leaves
    // 9 in the file.
    for (int i = 0; i < 20; ++i) {
        testenv::WriteFile(path.ToStdString(), Xml("<c><A>" + std::to_string(i % 10) + "</A></c>"));
        ASSERT_EQ(value(), i % 10);
    }
    {
        cXmlStore st;
        ASSERT_TRUE(st.LoadFile(path));
        st.SetInt("A", 7);
    }
    // The 7 was set in a store that went away without saving, so the file's 9 must come back.
    EXPECT_EQ(value(), 9);
    {
        cXmlStore st;
        ASSERT_TRUE(st.LoadFile(path));
        st.SetInt("A", 5);
        ASSERT_TRUE(st.Save(path));
    }
    EXPECT_EQ(value(), 5);
    {
        cXmlStore st;
        ASSERT_TRUE(st.LoadFile(path));
        st.SetInt("A", 6);
        ASSERT_TRUE(st.Save(path));
        st.SetInt("A", 8);                       // changed again after saving, not saved
    }
    // What is kept for the next reader must match the bytes that were saved, 6, and not the tree
    // as it was changed to 8 afterwards.
    EXPECT_EQ(value(), 6);
    {
        cXmlStore first, second;                 // two stores on the file at once
        ASSERT_TRUE(first.LoadFile(path));
        ASSERT_TRUE(second.LoadFile(path));
        // Two open stores must not share a tree that either can change: the 3 set here may not
        // reach the second store or a later reader, whichever closes first.
        first.SetInt("A", 3);
        second.Close();
        first.Close();
        EXPECT_EQ(value(), 6);
        // A closed store can be loaded again.
        ASSERT_TRUE(first.LoadFile(path));
        // Now the change is made while the other store is closed, and the file is loaded again
        // before it could be discarded.
        first.SetInt("A", 4);
        ASSERT_TRUE(second.LoadFile(path));
        EXPECT_EQ(value(), 6);
    }
    EXPECT_EQ(value(), 6);
    testenv::WriteFile(path.ToStdString(), "<c><A>not closed");
    // The text no longer parses, so the load must fail; handing out the earlier parsed tree would
    // return 6.
    EXPECT_EQ(value(), -1);
}

// Settings saved again unchanged (every job ends by storing its copy count) leave the file as
// it is: no new file is written and renamed over it.
TEST(XmlStoreSave, UnchangedSettingsLeaveTheFileAlone)
{
    wxString path = testenv::MakeTempDir() + "/config.xml";
    testenv::WriteFile(path.ToStdString(), Xml("<c>\n  <NumCopies>1</NumCopies>\n</c>\n"));
    // The word struct is required, because a function of the same name hides the type.
    struct stat before, after;
    ASSERT_EQ(stat(path.fn_str(), &before), 0);
    cXmlStore st;
    ASSERT_TRUE(st.LoadFile(path));
    // Sets the value that is already there, so the text to save equals the file and Save reports
    // success without writing.
    st.SetInt("NumCopies", 1);
    ASSERT_TRUE(st.Save(path));
    ASSERT_EQ(stat(path.fn_str(), &after), 0);
    // Writing a new file and renaming it over the old one gives a different inode number, so an
    // equal number shows that the file was not replaced.
    EXPECT_EQ(after.st_ino, before.st_ino);
    st.SetInt("NumCopies", 2);
    ASSERT_TRUE(st.Save(path));
    ASSERT_EQ(stat(path.fn_str(), &after), 0);
    // The old file still exists while the new one is being written, so the two cannot share an
    // inode number.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(testenv::ReadFile(path.ToStdString()), Xml("<c>\n  <NumCopies>2</NumCopies>\n</c>\n"));
    EXPECT_FALSE(wxFileExists(path + ".tmp"));
}

// Saving an empty document over an existing file would wipe the user's settings, so Save must
// refuse both before any load and after one that failed.
TEST(XmlStoreSave, NothingLoadedWritesNothing)
{
    wxString path = testenv::MakeTempDir() + "/config.xml";
    testenv::WriteFile(path.ToStdString(), "keep");
    cXmlStore st;
    EXPECT_FALSE(st.Save(path));
    st.LoadFile(path);                           // does not parse: empty document
    EXPECT_FALSE(st.Save(path));
    st.SetInt("K", 1);                           // no root to insert into: harmless
    EXPECT_EQ(testenv::ReadFile(path.ToStdString()), "keep");
}

// ---- text by id ----

TEST(XmlStoreTextById, Table)
{
    cXmlStore st;
    // The third text holds a backslash and a letter in the file, not a line break; GetTextById
    // turns the pair into the real character.
    ASSERT_TRUE(LoadChildren(st, "<T><t id=\"1\">one</t><t>no id</t><t id=\"2\">first</t><t id=\"2\">second</t>"
                                 "<t id=\"3\">a\\nb\\tc</t><t id=\"4\"><![CDATA[<raw>]]></t><t id=\"5\"/>"
                                 "<t id=\"x\">not a number</t><t id=\"7z\">seven</t></T>"));
    // The search runs along the cursor's level, so the cursor has to stand among the "t" elements
    // first.
    ASSERT_TRUE(st.EnterChild("T"));
    // A hit returns the id and a miss returns 0 with the text untouched. Ids are read as leading
    // digits: "7z" is 7 and "x" is 0. Asking for 0 therefore finds "x" and fills the text although
    // the result looks like a miss, while the element with no id is passed over. Of two equal ids
    // the first counts, and an empty element clears the text.
    struct { long id; long result; const char* text; } rows[] = {
        {1, 1, "one"}, {2, 2, "first"}, {3, 3, "a\nb\tc"}, {4, 4, "<raw>"}, {5, 5, ""},
        {7, 7, "seven"}, {6, 0, "unchanged"}, {0, 0, "not a number"}, {-1, 0, "unchanged"},
    };
    for (const auto& r : rows) {
        wxString s = "unchanged";
        EXPECT_EQ(st.GetTextById(r.id, &s), r.result) << r.id;
        EXPECT_EQ(s.ToStdString(), r.text) << r.id;
    }
    cXmlStore empty;
    wxString s = "unchanged";
    EXPECT_EQ(empty.GetTextById(1, &s), 0);
    EXPECT_EQ(s, "unchanged");
}

// ---- navigation ----

TEST(XmlStoreNavigation, ChildSiblingAndTheCursorStack)
{
    cXmlStore st;
    ASSERT_TRUE(LoadChildren(st, "<Models><P><Name>a</Name></P><P><Name>b</Name></P><P/></Models><Top>1</Top>"));
    // The first child of the root, not the root itself.
    wxXmlNode* start = st.GetCursor();
    // A failed step must leave the cursor where it was, so callers can try one name after another.
    EXPECT_FALSE(st.EnterChild("Nothing"));
    EXPECT_EQ(st.GetCursor(), start);
    // Keeps the place outside the list for the PopNode after the loop; the pairs inside the loop
    // nest within this one.
    st.PushNode();
    ASSERT_TRUE(st.EnterChild("Models"));
    std::vector<std::string> names;
    // Entering "Models" already put the cursor on the first "P", so the body has to run before the
    // first step to a sibling.
    do {
        st.PushNode();
        // Lookups start at the cursor, so this enters the "P" the cursor stands on.
        st.EnterChild("P");
        // Set anew for each "P", as GetString leaves it alone when there is no name. The third "P"
        // is empty and shows this.
        wxString n = "none";
        st.GetString("Name", &n);
        names.push_back(n.ToStdString());
        st.PopNode();
    } while (st.NextSibling());
    // Past the last sibling the call keeps failing and does not wrap round.
    EXPECT_FALSE(st.NextSibling());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "none"}));
    st.PopNode();
    EXPECT_EQ(st.GetCursor(), start);
    int32_t top = 0;
    st.GetInt("Top", &top);
    // Found only because the cursor is back on "Models"; lookups go forward from there and reach
    // "Top".
    EXPECT_EQ(top, 1);
    // "Top" holds nothing but text, so there is no element "x" to enter.
    EXPECT_FALSE(st.EnterChild("Top") && st.EnterChild("x"));
    st.GoToRoot();
    // Despite its name the call goes to the root's first child, where the cursor stood after
    // loading.
    EXPECT_EQ(st.GetCursor(), start);
}

TEST(XmlStoreNavigation, StackStaysWithinItsBounds)
{
    cXmlStore st;
    ASSERT_TRUE(LoadChildren(st, "<A>1</A><B>2</B>"));
    wxXmlNode* first = st.GetCursor();
    st.PopNode();                                // nothing saved: refused
    EXPECT_EQ(st.GetCursor(), first);
    // More pushes than the stack can hold. They all save the same node, so it does not matter
    // which of them are dropped.
    for (std::size_t i = 0; i < cXmlStore::kMaxDepth + 10; ++i)
        st.PushNode();
    // Moves off the saved node, so that the pops have something visible to undo.
    ASSERT_TRUE(st.NextSibling());
    // As many pops as pushes, although fewer nodes were saved; the surplus ones must leave the
    // cursor alone and not set it to null.
    for (std::size_t i = 0; i < cXmlStore::kMaxDepth + 10; ++i)
        st.PopNode();
    EXPECT_EQ(st.GetCursor(), first);
}

// ---- zip packages ----

TEST(XmlStoreZip, MembersByNameAndByFilter)
{
    wxString pkg = testenv::MakeTempDir() + "/res.pkg";
    // One member at the top, two that match the filter and one in another folder, so that a filter
    // that is too wide or too narrow shows up.
    ASSERT_TRUE(settingsfx::WriteZip(pkg, {{"default_config.xml", Xml("<c><K>5</K></c>")},
                                           {"languages/English.xml", Xml("<L/>")},
                                           {"languages/Deutsch.xml", Xml("<L/>")},
                                           {"gfx/knife.png", "png"}}));
    cXmlStore st;
    st.ZipOpen(pkg, "languages/*.xml");
    // A set, because the order of the members in the package is not part of the promise.
    std::set<std::string> found;
    // An empty name marks the end. The returned name carries a prefix that ends in a colon, and
    // the member's own path follows it.
    for (wxString m = st.ZipNextMember(); !m.empty(); m = st.ZipNextMember())
        found.insert(m.AfterLast(':').ToStdString());
    EXPECT_EQ(found, (std::set<std::string>{"languages/English.xml", "languages/Deutsch.xml"}));
    EXPECT_EQ(st.ZipNextMember(), "");

    EXPECT_EQ(st.ZipOpenMember("languages/Missing.xml"), nullptr);
    // This member does not match the filter given to ZipOpen, which limits the enumeration only
    // and not opening by name.
    wxInputStream* in = st.ZipOpenMember("default_config.xml");
    ASSERT_TRUE(in);
    ASSERT_TRUE(st.LoadStream(in));
    int32_t k = 0;
    st.GetInt("K", &k);
    EXPECT_EQ(k, 5);
    // Released in the reverse order of opening: document, member, package.
    st.Close();
    st.ZipCloseMember();
    st.ZipClose();
    EXPECT_FALSE(st.LoadStream(nullptr));
}

TEST(XmlStoreZip, MissingPackageOpensNothing)
{
    cXmlStore st;
    // ZipOpen itself reports nothing; a missing package is noticed only through the calls that
    // follow.
    st.ZipOpen(testenv::MakeTempDir() + "/none.pkg", "*.xml");
    EXPECT_EQ(st.ZipOpenMember("default_config.xml"), nullptr);
    EXPECT_EQ(st.ZipNextMember(), "");
    st.ZipClose();
}

}  // namespace
