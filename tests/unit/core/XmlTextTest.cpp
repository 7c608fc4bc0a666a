// The program's own XML reader and writer against the toolkit's: the same tree from the same
// text, the same bytes from the same tree, and everything else left to the toolkit.
#include "SettingsFixtures.h"
#include "settings/XmlText.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using settingsfx::WithCarriageReturns;

namespace {

// The tree as text: every node's type, name, line, content and attributes, depth-first.
void Describe(const wxXmlNode* n, int depth, std::string* out)
{
    // Siblings are walked in the loop and only children by recursion, so the depth of calls
    // follows the nesting of the document and not its length.
    for (; n; n = n->GetNext()) {
        *out += std::string(std::size_t(depth) * 2, ' ') + std::to_string(int(n->GetType())) + " '" +
                n->GetName().ToStdString(wxConvUTF8) + "' @" + std::to_string(n->GetLineNumber()) + " '" +
                n->GetContent().ToStdString(wxConvUTF8) + "'";
        for (const wxXmlAttribute* a = n->GetAttributes(); a; a = a->GetNext())
            *out += " [" + a->GetName().ToStdString(wxConvUTF8) + "=" + a->GetValue().ToStdString(wxConvUTF8) + "]";
        *out += "\n";
        // The walk starts below the document node, so each node it visits should have a parent. A
        // link that a reader forgot to set appears as an extra line and makes the two descriptions
        // differ.
        if (n->GetParent() == nullptr && depth > 0)
            *out += "(no parent)\n";
        Describe(n->GetChildren(), depth + 1, out);
    }
}

std::string Describe(const wxXmlDocument& doc)
{
    std::string out = "version '" + doc.GetVersion().ToStdString() + "' encoding '" +
                      doc.GetFileEncoding().ToStdString() + "'\n";
    // A document that was not loaded has no document node. The walk begins with that node's
    // children, so comments before and after the root are compared too.
    if (doc.GetDocumentNode())
        Describe(doc.GetDocumentNode()->GetChildren(), 1, &out);
    return out;
}

bool ToolkitLoad(const std::string& text, wxXmlDocument* doc)
{
    wxMemoryInputStream in(text.data(), text.size());
    // Many cases are meant to fail, and the toolkit would log an error for each of them; the
    // object silences logging until the function returns.
    wxLogNull quiet;
    return doc->Load(in, "UTF-8");
}

std::string ToolkitSave(const wxXmlDocument& doc, int step)
{
    wxMemoryOutputStream out;
    // Not an empty string, so a refusal by the toolkit cannot be mistaken for equal output.
    if (!doc.Save(out, step))
        return "(refused)";
    std::string s(std::size_t(out.GetLength()), '\0');
    out.CopyTo(&s[0], s.size());
    return s;
}

struct ReadCase {
    const char* what;
    std::string text;
    bool ours;    // read by the program's reader (else left to the toolkit)
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The rows marked false are of two kinds: sound XML that the program's reader does not take on,
// such as CDATA or a document type, and broken XML that no reader may accept. Either way it has to
// refuse. Line breaks inside the texts matter, since the trees are compared with their line
// numbers.
const ReadCase kReadCases[] = {
    {"settings as written", kDecl + "<OrvaneConfig>\n  <Manufacturer>Generic</Manufacturer>\n  <Empty></Empty>\n  <Short/>\n</OrvaneConfig>\n", true},
    {"no declaration", "<r><a>1</a></r>", true},
    {"declaration without encoding", "<?xml version=\"1.0\"?>\n<r/>", true},
    {"lower-case encoding and standalone", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?><r/>", true},
    {"comments before, inside and after", kDecl + "<!-- a\n  two-line note -->\n<r>\n  <!-- in -->\n  <a>x</a>\n</r>\n<!-- after -->\n", true},
    {"references in text and attributes", "<r a=\"&lt;&gt;&amp;&quot;&apos;&#9;&#10;&#x41;\" b='say \"hi\"'>1 &lt; 2 &amp;&amp; &#xe9;&#233;&#128512;</r>", true},
    {"text keeps its inner and trailing blanks", "<r><a>x\n  y  </a><b>tail\n  <c/>\n</b></r>", true},
    {"mixed content", "<r>text<b>bold</b>tail</r>", true},
    {"blank text between elements is left out", "<r>\n\t <a/>  \n  <b/>&#32;</r>", true},
    {"characters beyond ASCII", "<r n=\"\xc3\xa9\">\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</r>", true},
    {"blanks inside tags", "<r  a = \"1\"\n   b='2' ><e  /></r  >", true},
    {"line numbers", "<r>\n\n<a>x\ny</a>\n<!--\n-->\n<b\n/></r>", true},
    {"names with digits, dots, dashes and colons", "<r.x-1 x:y=\"1\"><_a/></r.x-1>", true},
    {"blanks before text", "<r><a>\n  x</a></r>", false},
    {"blank reference before text", "<r>&#32;x</r>", false},
    {"carriage returns", "<r>\r\n<a>x</a></r>", false},
    {"tab in an attribute", "<r a=\"x\ty\"/>", false},
    {"CDATA", "<r><![CDATA[x<y]]></r>", false},
    {"document type", "<!DOCTYPE r><r/>", false},
    {"processing instruction", "<?xml version=\"1.0\"?><?pi x?><r/>", false},
    {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>", false},
    {"byte order mark", "\xef\xbb\xbf<r/>", false},
    {"name beyond ASCII", "<r\xc3\xa9/>", false},
    {"mismatched end tag", "<r><a></b></r>", false},
    {"unclosed element", "<r><a>", false},
    {"two roots", "<r/><s/>", false},
    {"no root", kDecl, false},
    {"empty", "", false},
    {"text outside the root", "x<r/>", false},
    {"reference outside the root", "<r/>&#32;", false},
    {"unknown entity", "<r>&nbsp;</r>", false},
    {"character reference to no character", "<r>&#0;</r>", false},
    {"less-than in an attribute", "<r a=\"<\"/>", false},
    {"duplicate attribute", "<r a=\"1\" a=\"2\"/>", false},
    {"attributes without a blank between", "<r a=\"1\"b=\"2\"/>", false},
    {"double dash in a comment", "<r><!-- a -- b --></r>", false},
    {"comment ending in a dash", "<r><!-- a ---></r>", false},
    {"end of a CDATA section in text", "<r>a]]>b</r>", false},
    {"broken UTF-8", "<r>\xc3</r>", false},
    {"overlong UTF-8", "<r>\xc0\xaf</r>", false},
    {"encoded surrogate", "<r>\xed\xa0\x80</r>", false},
    {"control character", "<r>\x01</r>", false},
    {"unterminated comment", "<r><!-- a </r>", false},
    {"version 1.1", "<?xml version=\"1.1\"?><r/>", false},
};

// The test framework finds this by the argument's type, so it must sit in the same namespace as
// the struct. Without it a failure would print the row's raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

// Shared by two tests, and the instantiation below runs the table through both, even though the
// second one is defined after it.
class XmlRead : public testing::TestWithParam<ReadCase> {};

TEST_P(XmlRead, SameTreeAsTheToolkitOrLeftToIt)
{
    const ReadCase& c = GetParam();
    wxXmlDocument theirs, ours;
    const bool theyRead = ToolkitLoad(c.text, &theirs);
    const bool weRead = orvane::ReadXmlText(c.text.data(), c.text.size(), &ours);
    // The flag guards against a reader that quietly hands over more than it should: its trees
    // would still be right, but the text would be read the slow way round.
    EXPECT_EQ(weRead, c.ours) << c.what;
    if (weRead) {
        // The reader may be stricter than the toolkit but not more lenient. Without the toolkit's
        // tree there is also nothing to compare with, hence the assertion that stops.
        ASSERT_TRUE(theyRead) << c.what << ": read a text the toolkit refuses";
        EXPECT_EQ(Describe(ours), Describe(theirs)) << c.what;
    } else {
        // The reader may have got some way before it met the part it refuses, and the half-built
        // tree must not stay in the document. Whether the toolkit reads the text is left open
        // here, as some of these rows are sound.
        EXPECT_EQ(ours.GetDocumentNode(), nullptr) << c.what << ": a refused text left a tree behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, XmlRead, testing::ValuesIn(kReadCases));

// Every event as a line.
class Recorder : public orvane::XmlVisitor {
public:
    // One line per event in order of arrival, so two runs can be compared as plain strings.
    std::string events;
    int resets = 0;
    void Reset() override
    {
        // Whatever was reported so far is void, because the text is then reported again from its
        // beginning. Keeping it would record the first elements twice.
        events.clear();
        ++resets;
    }
    void Element(const char* name, std::size_t length, int line) override
    {
        // Names come as pointer and length, so the length has to be used; nothing here relies on a
        // terminator.
        events += "<" + std::string(name, length) + " @" + std::to_string(line) + "\n";
    }
    void Attribute(const char* name, std::size_t length, const wchar_t* value, std::size_t size) override
    {
        events += " " + std::string(name, length) + "=" + wxString(value, size).ToStdString(wxConvUTF8) + "\n";
    }
    // The event carries no name, so it closes the element opened last.
    void EndElement() override { events += ">\n"; }
    void Text(const wchar_t* text, std::size_t size, int line) override
    {
        events += "'" + wxString(text, size).ToStdString(wxConvUTF8) + "' @" + std::to_string(line) + "\n";
    }
    void Comment(const wchar_t* text, std::size_t size, int line) override
    {
        events += "!" + wxString(text, size).ToStdString(wxConvUTF8) + " @" + std::to_string(line) + "\n";
    }
};

// A reader without a tree sees the same whichever way the text is read: directly, or (with line
// ends the direct reader leaves alone) through the toolkit's tree.
TEST_P(XmlRead, VisitorSeesTheSameEitherWay)
{
    const ReadCase& c = GetParam();
    // These texts are not read directly, so there would be no direct run to compare.
    if (!c.ours)
        return;
    Recorder direct, throughTree;
    ASSERT_TRUE(orvane::VisitXmlText(c.text.data(), c.text.size(), &direct)) << c.what;
    // A direct read gets through in one go; a reset would mean that it gave up on the way.
    EXPECT_EQ(direct.resets, 0) << c.what;
    // The direct reader declines carriage returns, which sends the same content through the
    // toolkit's tree.
    const std::string crlf = WithCarriageReturns(c.text);
    ASSERT_TRUE(orvane::VisitXmlText(crlf.data(), crlf.size(), &throughTree)) << c.what;
    // The line numbers are among the events, so a CR LF pair must count as one line, and the text
    // must arrive with plain line feeds.
    EXPECT_EQ(direct.events, throughTree.events) << c.what;
}

TEST(XmlText, VisitorStartsAgainWhenTheToolkitReadsTheText)
{
    // The CDATA section comes after two elements, so the direct reader has already reported events
    // when it has to give up.
    const std::string text = "<r><a x=\"1\">t</a><![CDATA[c<d]]><!--n--></r>";
    Recorder r;
    ASSERT_TRUE(orvane::VisitXmlText(text.data(), text.size(), &r));
    EXPECT_EQ(r.resets, 1);
    // One copy of each event: those from before the reset are gone. The CDATA content arrives as
    // ordinary text, and the recorder cannot tell the difference.
    EXPECT_EQ(r.events, "<r @1\n<a @1\n x=1\n't' @1\n>\n'c<d' @1\n!n @1\n>\n");
    Recorder broken;
    // The length is passed separately and covers the whole text, 10 bytes. Neither reader accepts
    // the unclosed "a", so the visit as a whole fails.
    EXPECT_FALSE(orvane::VisitXmlText("<r><a></r>", 10, &broken));
}

std::string FileText(const std::filesystem::path& p)
{
    // Binary mode keeps the bytes as they are, as the comparison below is made byte for byte.
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every XML file the program ships is read by its own reader, into the toolkit's tree, and
// written back byte for byte as the toolkit writes it.
TEST(XmlText, ShippedFilesReadAndWriteAsTheToolkitDoes)
{
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(ORVANE_SOURCE_DIR) / "resources")) {
        if (e.path().extension() != ".xml")
            continue;
        ++files;
        const std::string text = FileText(e.path());
        wxXmlDocument theirs, ours;
        ASSERT_TRUE(ToolkitLoad(text, &theirs)) << e.path();
        // A shipped file that uses something the reader declines, such as CDATA or a carriage
        // return, fails here although the toolkit reads it. New resource files have to keep to the
        // simpler form.
        ASSERT_TRUE(orvane::ReadXmlText(text.data(), text.size(), &ours)) << e.path();
        EXPECT_EQ(Describe(ours), Describe(theirs)) << e.path();
        std::string written;
        ASSERT_TRUE(orvane::WriteXmlText(ours, 2, &written)) << e.path();
        // Reader and writer are both swapped: the program's writer on the program's tree against
        // the toolkit's on its own.
        EXPECT_EQ(written, ToolkitSave(theirs, 2)) << e.path();
    }
    // A filter or folder that matched nothing would let the loop pass without a single comparison.
    EXPECT_GE(files, 10);
}

struct WriteCase {
    const char* what;
    std::string text;    // read by the toolkit
};

// The writer covers more than the reader: CDATA, processing instructions and version 1.1 are
// refused on reading but must be written like the toolkit writes them.
const WriteCase kWriteCases[] = {
    {"settings", kDecl + "<OrvaneConfig>\n  <A>1</A>\n  <B default=\"2\">3</B>\n  <C/>\n</OrvaneConfig>"},
    {"escapes in text and attributes", "<r a=\"x&amp;&lt;&gt;&quot;'&#9;&#10;&#13;z\"><t>a&amp;b&lt;c&gt;d\"e'f&#13;g&#9;h&#10;i</t></r>"},
    {"mixed content", "<r><m>text<b>bold</b>tail</m><n>a<x/></n></r>"},
    {"comments, CDATA and processing instructions", "<?xml version=\"1.0\"?><!-- pre --><?pi data?><r><c><![CDATA[x<y]]></c><k><!-- c --></k><p><?tgt  some data ?></p></r><!-- post -->"},
    {"characters beyond ASCII", "<r n=\"\xc3\xa9\">\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</r>"},
    {"deep nesting", "<a><b><c><d><e>x</e></d></c></b></a>"},
    {"lower-case encoding and version 1.1", "<?xml version=\"1.1\" encoding=\"utf-8\"?><r/>"},
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class XmlWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(XmlWrite, SameBytesAsTheToolkit)
{
    const WriteCase& c = GetParam();
    wxXmlDocument doc;
    // The toolkit builds the tree, so a difference in the output can come from the writer alone.
    ASSERT_TRUE(ToolkitLoad(c.text, &doc)) << c.what;
    // 2 and 4 indent by that many blanks per level, 0 still counts as automatic indentation but
    // with none, and -1 switches it off.
    for (int step : {2, 0, 4, -1}) {
        std::string ours;
        ASSERT_TRUE(orvane::WriteXmlText(doc, step, &ours)) << c.what << " step " << step;
        EXPECT_EQ(ours, ToolkitSave(doc, step)) << c.what << " step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, XmlWrite, testing::ValuesIn(kWriteCases));

// A tree put together in code can hold what a parsed one would not, such as a raw CR LF in an
// attribute, and its document has no version or encoding taken from a file.
TEST(XmlText, BuiltTreesWriteAsTheToolkitDoes)
{
    wxXmlDocument doc;
    // Nodes pass to the parent they are added to, and the root to the document, so nothing is
    // deleted here.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "root");
    doc.SetRoot(root);
    auto* e = new wxXmlNode(wxXML_ELEMENT_NODE, "e");
    e->AddAttribute("k", "tab\there\r\nnew \"line\"");
    e->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", "v\r\n\t<"));
    root->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", "loose"));
    root->AddChild(e);
    root->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "empty"));
    std::string ours;
    ASSERT_TRUE(orvane::WriteXmlText(doc, 2, &ours));
    EXPECT_EQ(ours, ToolkitSave(doc, 2));
}

// What the writer leaves to the toolkit.
TEST(XmlText, WriterRefusesWhatItDoesNotWriteTheSame)
{
    std::string out;
    wxXmlDocument empty;
    EXPECT_FALSE(orvane::WriteXmlText(empty, 2, &out)) << "no root";

    wxXmlDocument latin;
    // The document remembers the encoding it was read in, and the writer does not take on this
    // one.
    ASSERT_TRUE(ToolkitLoad("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>", &latin));
    EXPECT_FALSE(orvane::WriteXmlText(latin, 2, &out)) << "another encoding";

    wxXmlDocument typed;
    ASSERT_TRUE(ToolkitLoad("<!DOCTYPE r><r/>", &typed));
    EXPECT_FALSE(orvane::WriteXmlText(typed, 2, &out)) << "document type";

    wxXmlDocument raw;
    raw.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "r"));
    auto* t = new wxXmlNode(wxXML_TEXT_NODE, "", "x");
    // The flag asks for the text to go out without escaping, which the program's writer leaves to
    // the toolkit.
    t->SetNoConversion(true);
    raw.GetRoot()->AddChild(t);
    EXPECT_FALSE(orvane::WriteXmlText(raw, 2, &out)) << "unconverted text";

    wxXmlDocument nul;
    nul.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "r"));
    // The length must be given, or the string would end at the NUL and hold just "a", and the case
    // would test nothing.
    nul.GetRoot()->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", wxString(L"a\0b", 3)));
    EXPECT_FALSE(orvane::WriteXmlText(nul, 2, &out)) << "a NUL character";
}

}  // namespace
