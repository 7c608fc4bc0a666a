// Numbered language texts from "res.pkg": numbering rules, escapes, the "Language" value and
// its fallback to English.
#include "SettingsFixtures.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using settingsfx::WithCarriageReturns;
using settingsfx::Xml;

namespace {

// Wraps ready-made text elements in a complete language file. The translation is inserted as raw
// markup, so the rows below can hold entities, comments or stray elements.
std::string LanguageFile(const std::string& name, const std::string& translation)
{
    return Xml("<Language>\n  <LanguageName>" + name + "</LanguageName>\n  <Translation>\n" + translation +
               "  </Translation>\n</Language>\n");
}

// Text 0 is "zero", which the other test files avoid, so reading "zero" shows that the English
// file was used.
const std::string kEnglish = LanguageFile("English", "<t id=\"0\">zero</t><t id=\"1\">one</t><t id=\"2\">two</t>");

std::vector<std::string> Texts(const cDocument& d)
{
    std::vector<std::string> out;
    d.GetText(0);                                // English texts are read when the first is asked for
    // A null list gives an empty vector, which differs from a list holding one empty text; the
    // tests rely on telling the two apart.
    if (d.languageTexts)
        for (const wxString& t : *d.languageTexts)
            out.push_back(t.ToStdString(wxConvUTF8));
    return out;
}

// One translation body and the complete list of texts it must produce, with the position in the
// list being the text number.
struct FileRow {
    const char* name;
    std::string translation;
    std::vector<std::string> texts;
};

std::vector<FileRow> FileRows()
{
    // Text 0 always has a place, empty if the file lacks it, and the list then runs from 1 up to
    // the first missing number. So ids 1 and 2 give three texts, while ids 0 and 2 give just one.
    // Ids are read as leading numbers: "3z" counts as 3 and "x" as 0. In escapes, backslash-n and
    // backslash-t are converted, but a doubled backslash stays doubled.
    return {
        {"contiguous", "<t id=\"0\">a</t><t id=\"1\">b</t><t id=\"2\">c</t>", {"a", "b", "c"}},
        {"a gap ends the list", "<t id=\"0\">a</t><t id=\"1\">b</t><t id=\"2\">c</t><t id=\"4\">e</t>", {"a", "b", "c"}},
        {"any order", "<t id=\"2\">c</t><t id=\"0\">a</t><t id=\"1\">b</t>", {"a", "b", "c"}},
        {"no text 0", "<t id=\"1\">b</t><t id=\"2\">c</t>", {"", "b", "c"}},
        {"no text 1", "<t id=\"0\">a</t><t id=\"2\">c</t>", {"a"}},
        {"first of two wins", "<t id=\"0\">a</t><t id=\"1\">first</t><t id=\"1\">second</t>", {"a", "first"}},
        {"child without id ignored", "<t id=\"0\">a</t><t>stray</t><t id=\"1\">b</t>", {"a", "b"}},
        {"element names are free", "<x id=\"0\">a</x><y id=\"1\">b</y>", {"a", "b"}},
        {"escapes", "<t id=\"0\">a\\nb</t><t id=\"1\">c\\td</t><t id=\"2\">e\\\\f</t>", {"a\nb", "c\td", "e\\\\f"}},
        {"markup in text", "<t id=\"0\">&lt;b&gt; &amp; ü</t><t id=\"1\"><![CDATA[<i>]]></t>", {"<b> & ü", "<i>"}},
        {"empty text keeps its place", "<t id=\"0\">a</t><t id=\"1\"/><t id=\"2\">c</t>", {"a", "", "c"}},
        {"no texts", "", {""}},
        {"numbers read as the C library reads them", "<t id=\" 1\">b</t><t id=\"+2\">c</t><t id=\"x\">a</t><t id=\"3z\">d</t>", {"a", "b", "c", "d"}},
        {"the first text straight inside counts", "<t id=\"0\"><!-- note -->a</t><t id=\"1\"><b>bold</b>b<i/>c</t>", {"a", "b"}},
        {"a comment alone is content", "<!-- none yet -->", {""}},
    };
}

TEST(LanguageLoad, NumberingTable)
{
    for (const FileRow& r : FileRows()) {
        // Line ends of either kind (the second kind goes through the toolkit's reader).
        for (bool crlf : {false, true}) {
            std::string file = LanguageFile("English", r.translation);
            // The bundle has to exist before LoadLanguage runs and is rebuilt for each pass, so
            // both line-end variants start from their own package.
            settingsfx::ScopedBundle bundle({{"languages/English.xml", crlf ? WithCarriageReturns(file) : file}});
            auto d = std::make_unique<cDocument>();
            d->language = "English";
            d->LoadLanguage();
            EXPECT_EQ(Texts(*d), r.texts) << r.name << (crlf ? " (CR LF)" : "");
        }
    }
}

// The requested language, the text 0 it must lead to, and the language value left afterwards. When
// loading falls back, the value itself changes to "English".
struct ChoiceRow {
    const char* language;
    const char* firstText;
    const char* languageAfter;
};

// Only the root's first "Translation" is read; one with nothing in it makes the file unusable.
TEST(LanguageLoad, FirstTranslationCounts)
{
    settingsfx::ScopedBundle bundle({
        {"languages/English.xml", kEnglish},
        {"languages/Two.xml", Xml("<L><Translation><t id=\"0\">first</t></Translation><Translation><t id=\"0\">second</t></Translation></L>")},
        {"languages/Empty.xml", Xml("<L><Translation>  </Translation><Translation><t id=\"0\">second</t></Translation></L>")},
        {"languages/Deep.xml", Xml("<L><x><Translation><t id=\"0\">deep</t></Translation></x></L>")},
    });
    // "Empty" falls back although its second element has a text, because the blank first one is
    // not skipped. "Deep" falls back because its element is not a direct child of the root.
    const ChoiceRow rows[] = {
        {"Two", "first", "Two"},
        {"Empty", "zero", "English"},
        {"Deep", "zero", "English"},
    };
    for (const ChoiceRow& r : rows) {
        auto d = std::make_unique<cDocument>();
        d->language = r.language;
        d->LoadLanguage();
        EXPECT_EQ(d->GetText(0).ToStdString(wxConvUTF8), r.firstText) << r.language;
        EXPECT_EQ(d->language.ToStdString(wxConvUTF8), r.languageAfter) << r.language;
    }
}

TEST(LanguageLoad, LanguageValueTable)
{
    // The "Deutsch.xml" beside the folder is a decoy: if "../Deutsch" were followed, text 0 would
    // read "outside" and not "zero". The split literal in the French name is needed because a hex
    // escape takes in all following hex digits, and the "a" of "ais" is one.
    settingsfx::ScopedBundle bundle({
        {"languages/English.xml", kEnglish},
        {"languages/Deutsch.xml", LanguageFile("Deutsch", "<t id=\"0\">null</t><t id=\"1\">eins</t>")},
        {"languages/Fran\xC3\xA7" "ais.xml", LanguageFile("Français", "<t id=\"0\">zéro</t>")},
        {"languages/Svenska 2.xml", LanguageFile("Svenska", "<t id=\"0\">noll</t>")},
        {"languages/Broken.xml", "<Language><Translation><t id=\"0\">x"},
        {"languages/NoTexts.xml", Xml("<Language><LanguageName>NoTexts</LanguageName></Language>")},
        {"Deutsch.xml", LanguageFile("Outside", "<t id=\"0\">outside</t>")},
    });
    // Names with dots, slashes, colons or control characters must fall back even where "Deutsch"
    // is part of them and its file exists. Blanks and accented letters are allowed, as "Svenska 2"
    // and the French row show.
    const ChoiceRow rows[] = {
        {"Deutsch", "null", "Deutsch"},
        {"Fran\xC3\xA7" "ais", "z\xC3\xA9ro", "Fran\xC3\xA7" "ais"},
        {"Svenska 2", "noll", "Svenska 2"},
        {"Klingon", "zero", "English"},                 // no file
        {"", "zero", "English"},
        {"../Deutsch", "zero", "English"},              // would reach outside "languages/"
        {"..", "zero", "English"},
        {"Deutsch.xml#zip:x", "zero", "English"},
        {"Deutsch/../Deutsch", "zero", "English"},
        {"Deutsch:", "zero", "English"},
        {"Deutsch\n", "zero", "English"},
        {"deutsch", "zero", "English"},                 // member names are exact
        {"Broken", "zero", "English"},                  // does not parse
        {"NoTexts", "zero", "English"},                 // no "Translation"
    };
    for (const ChoiceRow& r : rows) {
        auto d = std::make_unique<cDocument>();
        // The row bytes are UTF-8 and are converted explicitly, so the accented name does not
        // depend on the current locale.
        d->language = wxString::FromUTF8(r.language);
        d->LoadLanguage();
        EXPECT_EQ(d->GetText(0).ToStdString(wxConvUTF8), r.firstText) << "'" << r.language << "'";
        EXPECT_EQ(d->language.ToStdString(wxConvUTF8), r.languageAfter) << "'" << r.language << "'";
        // The file name follows the value after fallback, so it names the language in use and not
        // the one requested.
        EXPECT_EQ(d->GetLanguageFileName().ToStdString(wxConvUTF8), r.languageAfter);
    }
}

TEST(LanguageLoad, NoEnglishFileLeavesOneEmptyText)
{
    // Neither the requested language nor the English fallback has a file here, so both attempts
    // fail.
    settingsfx::ScopedBundle bundle({{"languages/Deutsch.xml", LanguageFile("Deutsch", "<t id=\"0\">null</t>")}});
    auto d = std::make_unique<cDocument>();
    d->language = "Klingon";
    d->LoadLanguage();
    // The list holds one empty text and is not null, and the language still ends up as "English".
    EXPECT_EQ(Texts(*d), std::vector<std::string>{""});
    EXPECT_EQ(d->language, "English");
}

TEST(LanguageLoad, NoPackageLeavesOneEmptyText)
{
    // The second argument leaves out the package, unlike the test above, where the package exists
    // but lacks the English file.
    settingsfx::ScopedBundle bundle({}, false);
    auto d = std::make_unique<cDocument>();
    d->language = "English";
    d->LoadLanguage();
    EXPECT_EQ(Texts(*d), std::vector<std::string>{""});
}

TEST(LanguageTexts, NumbersWithoutATextGiveAnEmptyString)
{
    settingsfx::ScopedBundle bundle({{"languages/English.xml", kEnglish}});
    auto d = std::make_unique<cDocument>();
    EXPECT_EQ(d->GetText(0), "") << "before any load";
    d->language = "English";
    d->LoadLanguage();
    // The number must be checked at full width: where long has 64 bits, 1L << 40 cut to 32 bits
    // becomes 0 and would wrongly give "zero".
    struct { long n; const char* text; } rows[] = {
        {0, "zero"}, {2, "two"}, {3, ""}, {-1, ""}, {-2147483648L, ""}, {1L << 40, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(d->GetText(r.n), r.text) << r.n;
    d->LoadLanguage();                           // a reload replaces, it does not append
    EXPECT_EQ(Texts(*d), (std::vector<std::string>{"zero", "one", "two"}));
    d->ClearLanguage();
    // Clearing removes the list itself, so GetText must cope with a null list and answer with an
    // empty string.
    EXPECT_EQ(d->languageTexts, nullptr);
    EXPECT_EQ(d->GetText(0), "");
}

// English texts are read late, on the first GetText, yet must match the package as it stood at
// LoadLanguage. The test changes the package between those two steps.
TEST(LanguageTexts, EnglishTextsComeFromThePackageTheLoadFound)
{
    settingsfx::ScopedBundle bundle({{"languages/English.xml", kEnglish}});
    auto d = std::make_unique<cDocument>();
    d->language = "English";
    d->LoadLanguage();
    // The package is written anew before any text is asked for: the texts are still the loaded ones.
    ASSERT_TRUE(settingsfx::WriteZip(bundle.Resources() + "/res.pkg",
                                     {{"languages/English.xml", LanguageFile("English", "<t id=\"0\">new</t>")}}));
    // Text 2 is asked for first because the rewritten package has only text 0, so "two" can come
    // only from the earlier one.
    EXPECT_EQ(d->GetText(2), "two");
    EXPECT_EQ(d->GetText(0), "zero");
    EXPECT_EQ(d->language, "English");
    d->LoadLanguage();
    EXPECT_EQ(Texts(*d), (std::vector<std::string>{"new"}));
    // Texts dropped before the first was asked for are not read afterwards.
    d->LoadLanguage();
    // Clearing must also cancel the read still pending from LoadLanguage. Otherwise the next
    // GetText would bring the texts back and languageTexts would no longer be null.
    d->ClearLanguage();
    EXPECT_EQ(d->GetText(0), "");
    EXPECT_EQ(d->languageTexts, nullptr);
}

// Checks the name rule directly, without a package. Letters of any script, digits, blanks, hyphens
// and underscores pass; an empty name, dots, path separators, "#", ":", "%", wildcards and control
// characters do not.
TEST(LanguageNames, SafeNameTable)
{
    struct { const char* name; bool safe; } rows[] = {
        {"English", true}, {"Deutsch", true}, {"Portugu\xC3\xAAs", true}, {"Nederlands 2", true},
        {"zh-CN", true}, {"pt_BR", true}, {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", true},
        {"", false}, {"..", false}, {"a/b", false}, {"a\\b", false}, {"a.b", false}, {"a#b", false},
        {"a:b", false}, {"a%2fb", false}, {"a\tb", false}, {"a\nb", false}, {"*", false}, {"a?", false},
        {"\xC2\xA0", false},                    // no-break space is not a blank
    };
    for (const auto& r : rows)
        EXPECT_EQ(cDocument::IsSafeLanguageName(wxString::FromUTF8(r.name)), r.safe) << "'" << r.name << "'";
}

}  // namespace
