// The shipped "drivers.pkg": a definition that silently fails to load leaves a cutter on empty
// commands, so every member, key and model is checked here, and every model is loaded once.
#include "PlotterTestSupport.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace plottertest;

namespace {

// Keys whose value must be exactly "0" or "1", so "true" or an empty element fails. CheckConfig
// looks a key up in kSwitches, then kIntegers, then kReals, and reports a key it finds nowhere as
// unknown; a setting new to the package therefore has to be entered here under its kind.
const std::set<wxString> kSwitches = {
    "IsColourPrinter", "NoDialogAfterCut", "ActAsPrinterDriver", "SwapAxis", "ForcedMovement",
    "ForcedPenDown", "ForcedWriteInitCmd", "ForcedWriteStartCmd", "ForcedWriteEndCmd", "UseJogTimer",
    "EnableManualReadoff", "EnableTestfeed", "EnableTestcut", "OptimizeDataStream", "Rotate90", "RTS",
    "CTS", "DTR", "DSR", "SagaContourcut", "KaxingContourcut", "CotekContourcut", "TenethContourcut",
    "HaiwojiaContourcut", "FoisonContourcut", "FeedLength"};
// Whole numbers. The Min, Max and Step keys among them may also carry a minus sign, because
// CheckTriples takes -1 as "no value given".
const std::set<wxString> kIntegers = {
    "CurveResolution", "ReadoffTimer", "VendorID", "ProductID", "InPipe", "OutPipe", "DefaultBaud",
    "MinSpeed", "MaxSpeed", "StepSpeed", "MinForce", "MaxForce", "StepForce"};
// Numbers with an optional fraction, written with a point whatever the locale; IsReal decides.
const std::set<wxString> kReals = {
    "ForwardAfterCut", "RewindAfterForward", "DefaultBladeOffset", "LaserXOffset", "LaserYOffset",
    "LaserRegmarkSize", "XResolution", "YResolution", "CalibrationWidth", "CalibrationLength"};
const std::set<wxString> kTexts = {"CoordinateMode", "Language"};
// Element names allowed under "Commands". CheckCommands looks at the names alone; the command
// texts are judged by SaneCommand in EveryModelLoads, after the program has read them.
const std::set<wxString> kCommands = {
    "StartCmd", "EndCmd", "Initialise", "AfterCutCmd", "Output_Hardclip", "Enable_Laser", "Tool_Up",
    "Tool_Down", "Cut_Absolute", "Cut_Relative", "Velocity", "Force", "PageFeed", "Cutoff_Tool",
    "Delimiter", "Terminator"};

// One entry of the zip archive: its name as stored there, and its whole content unpacked but not
// yet parsed.
struct Member {
    std::string name;
    std::string text;
};

// Unpacks the whole archive into memory. A package that can't be opened gives an empty list
// instead of a failure, so a caller that loops over the result needs its own check that something
// was there, such as the ASSERT_FALSE or the model count in the tests below.
std::vector<Member> ReadPackage()
{
    std::vector<Member> members;
    wxFFileInputStream file(testenv::ResourcesDir() + "/drivers.pkg");
    if (!file.IsOk())
        return members;
    wxZipInputStream zip(file);
    std::unique_ptr<wxZipEntry> entry;
    // GetNextEntry hands over a new object, or null after the last entry. The comma expression
    // first gives it to the unique_ptr, which frees the previous entry, and then tests the pointer
    // to end the loop.
    while (entry.reset(zip.GetNextEntry()), entry) {
        std::string text;
        char buf[4096];
        // Read returns the stream, so the number of bytes really read comes from LastRead; zero
        // means the end of this entry, not of the archive.
        while (zip.Read(buf, sizeof buf).LastRead() > 0)
            text.append(buf, zip.LastRead());
        members.push_back({entry->GetName().ToStdString(), text});
    }
    return members;
}

// Value of an element: its first text or CDATA child, or else its "default" attribute, or else an
// empty string. An element with default="5" and no content thus counts as "5". The node must not
// be null.
wxString Text(const wxXmlNode* n)
{
    for (const wxXmlNode* c = n->GetChildren(); c; c = c->GetNext())
        if (c->GetType() == wxXML_TEXT_NODE || c->GetType() == wxXML_CDATA_SECTION_NODE)
            return c->GetContent();
    return n->GetAttribute("default", wxString());
}

// First direct child element with exactly this name, or null. Grandchildren are not searched, so
// asking the root for "Config" never returns one that belongs to a model.
const wxXmlNode* Child(const wxXmlNode* n, const wxString& name)
{
    for (const wxXmlNode* c = n->GetChildren(); c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == name)
            return c;
    return nullptr;
}

// Stricter than a number parser: digits and, if allowed, one leading minus. "-1" passes with
// allowSign and fails without it; "+5", " 5" and "5.0" fail either way.
bool IsDecimal(const wxString& v, bool allowSign)
{
    if (v.empty())
        return false;
    std::size_t i = (allowSign && v[0] == '-') ? 1 : 0;
    // A lone "-" ends here: the index is already 1, the length too, and the digit loop would
    // otherwise accept it for want of a character to refuse.
    if (i == v.length())
        return false;
    for (; i < v.length(); ++i)
        if (v[i] < '0' || v[i] > '9')
            return false;
    return true;
}

// ToCDouble parses by the C locale and must consume the whole string, so "12.5" passes while
// "12,5", "12mm" and an empty value fail. The sign is not checked: callers that need a positive
// number test that themselves.
bool IsReal(const wxString& v)
{
    double d;
    return !v.Contains(",") && v.ToCDouble(&d);
}

// Values of one "Config" element, checked key by key; the Min/Max/Step triples are checked
// once the manufacturer's and the model's values are merged.
void CheckConfig(const wxXmlNode* config, std::map<wxString, wxString>* merged, const std::string& where)
{
    for (const wxXmlNode* k = config->GetChildren(); k; k = k->GetNext()) {
        if (k->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString key = k->GetName();
        const wxString v = Text(k);
        // The assertions below would print just their own expression; the trace adds the file or
        // model, the key and its value to each failure.
        SCOPED_TRACE(where + " " + key.ToStdString() + "=" + v.ToStdString());
        if (kSwitches.count(key))
            EXPECT_TRUE(v == "0" || v == "1");
        else if (kIntegers.count(key))
            EXPECT_TRUE(IsDecimal(v, key.StartsWith("Min") || key.StartsWith("Max") || key.StartsWith("Step")));
        else if (kReals.count(key))
            EXPECT_TRUE(IsReal(v));
        else if (key == "CoordinateMode")
            EXPECT_TRUE(v == "ABS" || v == "REL");
        else if (key == "Language")
            EXPECT_TRUE(v == "HPGL2" || v == "HPGL" || v == "MHGL" || v == "DMPL" || v == "SUGL" ||
                        v == "MIGL" || v == "KONG" || v == "WILD");
        else
            ADD_FAILURE() << "unknown driver setting";
        // IsReal lets "0" and "-40" through, but a resolution has to be above zero, so these two
        // keys get a second check.
        if (key == "XResolution" || key == "YResolution") {
            double d = 0;
            v.ToCDouble(&d);
            EXPECT_GT(d, 0.0);
        }
        (*merged)[key] = v;
    }
}

void CheckCommands(const wxXmlNode* commands, const std::string& where)
{
    for (const wxXmlNode* k = commands->GetChildren(); k; k = k->GetNext()) {
        if (k->GetType() != wxXML_ELEMENT_NODE)
            continue;
        EXPECT_TRUE(kCommands.count(k->GetName())) << where << ": unknown command " << k->GetName();
    }
}

// Needs the merged values, since a model may give one bound and inherit the other. With Min 10,
// Max 800 and Step 10 it passes; with Min 800 and Max 10 it fails. If one of the three is absent
// or -1, the order of the bounds is not compared.
void CheckTriples(const std::map<wxString, wxString>& c, const std::string& where)
{
    for (const char* kind : {"Speed", "Force"}) {
        long mn = -1, mx = -1, st = -1;
        // Leaves the -1 in place when the key is absent, which is how a missing value and an
        // explicit "-1" come to be treated alike.
        auto get = [&](const wxString& key, long* out) {
            auto it = c.find(key);
            if (it != c.end())
                it->second.ToLong(out);
        };
        get(wxString("Min") + kind, &mn);
        get(wxString("Max") + kind, &mx);
        get(wxString("Step") + kind, &st);
        // A step of 0 is refused even when the bounds are missing; an absent step is -1 here and
        // passes.
        EXPECT_NE(st, 0) << where << " Step" << kind;
        if (mn != -1 && mx != -1 && st != -1) {
            EXPECT_LE(mn, mx) << where << " " << kind;
        }
    }
}

// Checks the XML itself, without the program's reader. ASSERT stands where going on would use a
// null pointer and ends the whole test; EXPECT lets the loop continue, so one run can report
// faults in several definitions.
TEST(DriversPackage, EveryDefinitionIsWellFormed)
{
    std::vector<Member> members = ReadPackage();
    ASSERT_FALSE(members.empty());
    // Shared by all members: insert reports a name that came before through its second value, and
    // the finished set serves the brand check after the loop.
    std::set<wxString> manufacturers;
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(wxString(m.name).EndsWith(".xml"));
        // The stream reads straight from the member's text without copying it, so the member must
        // outlive the parse.
        wxMemoryInputStream in(m.text.data(), m.text.size());
        wxXmlDocument doc;
        ASSERT_TRUE(doc.Load(in, "UTF-8"));
        const wxXmlNode* root = doc.GetRoot();
        // Child returns null for a misspelt section just as for an absent one, and optional
        // sections are then skipped. Refusing unknown names here is what makes a typing error in
        // "Config" or "Commands" show up.
        for (const wxXmlNode* c = root->GetChildren(); c; c = c->GetNext()) {
            if (c->GetType() == wxXML_ELEMENT_NODE) {
                EXPECT_TRUE(c->GetName() == "Manufacturer" || c->GetName() == "Config" ||
                            c->GetName() == "Commands" || c->GetName() == "Models") << c->GetName();
            }
        }
        const wxXmlNode* man = Child(root, "Manufacturer");
        ASSERT_TRUE(man);
        wxString name = Text(man);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(manufacturers.insert(name).second) << "manufacturer named twice: " << name;

        std::map<wxString, wxString> base;
        if (const wxXmlNode* c = Child(root, "Config"))
            CheckConfig(c, &base, m.name);
        if (const wxXmlNode* c = Child(root, "Commands"))
            CheckCommands(c, m.name);
        const wxXmlNode* models = Child(root, "Models");
        ASSERT_TRUE(models);
        // Model names have to be unique within one manufacturer; two manufacturers may use the
        // same one, as a definition is loaded by the pair.
        std::set<wxString> names;
        int count = 0;
        for (const wxXmlNode* p = models->GetChildren(); p; p = p->GetNext()) {
            if (p->GetType() != wxXML_ELEMENT_NODE)
                continue;
            EXPECT_EQ(p->GetName(), "Plotter");
            ++count;
            const wxXmlNode* n = Child(p, "Name");
            ASSERT_TRUE(n) << "a model without a name";
            wxString model = Text(n);
            std::string where = m.name + " " + model.ToStdString();
            EXPECT_FALSE(model.empty());
            EXPECT_TRUE(names.insert(model).second) << "model named twice: " << model;
            for (const char* limit : {"MaxWidth", "MaxLength"}) {
                const wxXmlNode* l = Child(p, limit);
                ASSERT_TRUE(l) << where << " " << limit;
                double d = 0;
                // The order matters: ToCDouble fills d before it is compared, and "0" parses well
                // but fails the last condition.
                EXPECT_TRUE(IsReal(Text(l)) && Text(l).ToCDouble(&d) && d > 0) << where << " " << limit;
            }
            if (const wxXmlNode* info = Child(p, "Information")) {
                EXPECT_TRUE(Text(info).StartsWith("https://") || Text(info).StartsWith("http://")) << where;
            }
            // Each model starts from a fresh copy of the manufacturer's values and overwrites
            // those it names itself. If the base says MaxSpeed 600 and one model 800, the next
            // model starts from 600 again.
            std::map<wxString, wxString> merged = base;
            if (const wxXmlNode* c = Child(p, "Config"))
                CheckConfig(c, &merged, where);
            if (const wxXmlNode* c = Child(p, "Commands"))
                CheckCommands(c, where);
            CheckTriples(merged, where);
        }
        EXPECT_GT(count, 0) << "no models";
    }
    // The least the package must contain; further manufacturers are welcome.
    for (const char* brand : {"Generic", "Roland", "Graphtec", "Summa", "GCC", "Mimaki", "Ioline", "Mutoh"})
        EXPECT_TRUE(manufacturers.count(brand)) << brand;
}

// What each model sends for a move to (10, 20) mm and a line to (11, 20) mm, between its start
// and end commands; "" as model: every model of the manufacturer not listed by name. ESC is
// shown as "<ESC>".
struct StreamCase {
    const char* manufacturer;
    // Compared with the full model name, not a part of it.
    const char* model;
    // In the form Printable gives, so a line feed is written "<10>".
    const char* bytes;
};
// The coordinates are steps at 40 per mm: 10 mm is 400, 20 mm is 800 and 11 mm is 440. With
// relative coordinates the line is the difference from the move, 440 - 400 = 40 and 800 - 800 = 0,
// hence "PD40,0".
const StreamCase kStreams[] = {
    {"Generic", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Generic", "HP-GL cutter, relative coordinates", "IN;PR;PU400,800;PD40,0;PU;SP0;"},
    {"Generic", "DMPL cutter 600 mm", ";: ECN A U400,800 D440,800 U @ "},
    {"Roland", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    // PJL around Roland's RDGL3, which has neither start nor end command of its own.
    {"Roland", "Roland VersaCAMM VP-540",
     "<ESC>E<ESC>%0B<ESC>%-12345X@PJL RESET <10>@PJL ENTER LANGUAGE = RDGL3 <10>BP5,1;!ST1;PU400,800;PD440,800;"
     "<ESC>%-12345X@PJL RESET <10>@PJL ENTER LANGUAGE = RESET <10>"},
    {"Graphtec", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Summa", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"GCC", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Mimaki", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Ioline", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Mutoh", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Foison", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Haiwojia", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Kaxing", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Cotek", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Saga", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Helitin", "", "IN;PU400,800;PD440,800;PU;SP0;"},
    {"Teneth", "", "IN;PU400,800;PD440,800;PU;SP0;"},
};

// A row naming the model wins wherever it stands in the table; otherwise the manufacturer's row
// with "" applies. Null means that neither exists.
const std::string* ExpectedStream(const wxString& manufacturer, const wxString& model)
{
    // The result points into this vector, and the next call may move its strings when it grows.
    // Use the pointer before calling again, as the loop in EveryModelLoads does.
    static std::vector<std::string> texts;
    const StreamCase* general = nullptr;
    for (const StreamCase& c : kStreams) {
        if (manufacturer != c.manufacturer)
            continue;
        if (model == c.model) {
            general = &c;
            break;
        }
        // No break here: a row for this very model may still follow.
        if (!c.model[0])
            general = &c;
    }
    if (!general)
        return nullptr;
    texts.push_back(general->bytes);
    return &texts.back();
}

std::string Printable(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        if (c == 27)
            out += "<ESC>";
        else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            out += "<" + std::to_string(static_cast<unsigned char>(c)) + ">";
        else
            out += c;
    }
    return out;
}

// True if all characters are printable ASCII, 32 to 126, with ESC let through on request. An empty
// command passes, so commands that must exist are tested for that separately.
bool SaneCommand(const wxString& s, bool escapeAllowed)
{
    for (wxUniChar c : s) {
        unsigned v = c.GetValue();
        if (v == 27 && escapeAllowed)
            continue;
        if (v < 32 || v > 126)
            return false;
    }
    return true;
}

// Every model, loaded through the program's own reader, gives a usable device.
TEST(DriversPackage, EveryModelLoads)
{
    WriteFilePortConfig({{"UseSoftwareForceSpeed", "0"}});
    int models = 0;
    std::set<std::string> seen;
    for (const Member& m : ReadPackage()) {
        wxMemoryInputStream in(m.text.data(), m.text.size());
        wxXmlDocument doc;
        ASSERT_TRUE(doc.Load(in, "UTF-8"));
        // Relies on "Manufacturer" and "Models" being present, which EveryDefinitionIsWellFormed
        // asserts.
        wxString manufacturer = Text(Child(doc.GetRoot(), "Manufacturer"));
        for (const wxXmlNode* p = Child(doc.GetRoot(), "Models")->GetChildren(); p; p = p->GetNext()) {
            if (p->GetType() != wxXML_ELEMENT_NODE)
                continue;
            wxString model = Text(Child(p, "Name"));
            SCOPED_TRACE((manufacturer + " / " + model).ToStdString());
            // A new device for each model, so that a command the definition fails to set can't be
            // covered up by the one loaded before.
            cPlotter d(nullptr);
            d.LoadDriverDefinition(manufacturer, model);
            ++models;
            EXPECT_EQ(d.GetModelName(), model);
            EXPECT_GT(d.GetMaxWidth(), 0);
            EXPECT_GT(d.GetMaxLength(), 0);
            EXPECT_GT(d.stepsPerMm[0], 0);
            EXPECT_GT(d.stepsPerMm[1], 0);
            EXPECT_FALSE(d.toolUp.empty());
            EXPECT_FALSE(d.toolDown.empty());
            EXPECT_FALSE(d.terminator.empty());
            // With equal commands the cutter could not tell a move from a cut.
            EXPECT_NE(d.toolUp, d.toolDown);
            EXPECT_TRUE(SaneCommand(d.startCmd, true));
            for (const wxString* s : {&d.endCmd, &d.initialise, &d.afterCutCmd, &d.outputHardclip,
                                      &d.enableLaser, &d.toolUp, &d.toolDown, &d.cutAbsolute,
                                      &d.cutRelative, &d.velocityCmd, &d.forceCmd, &d.pageFeed,
                                      &d.cutoffTool, &d.delimiter, &d.terminator})
                EXPECT_TRUE(SaneCommand(*s, false)) << *s;
            // A move and a line in this model's language, between its start and end commands:
            // the bytes each model's manual calls for, written down here once.
            std::string bytes = Capture(d, [](cPlotter& c) { c.MoveToRaw(10, 20); c.DrawTo(11, 20); });
            // A model without a row fails and prints what it sends, already in the table's
            // notation. It is also left out of the seen set.
            auto known = ExpectedStream(manufacturer, model);
            if (!known) {
                ADD_FAILURE() << "no expected stream for this model; it sends: " << Printable(bytes);
                continue;
            }
            EXPECT_EQ(Printable(bytes), *known);
            seen.insert((manufacturer + " / " + model).ToStdString());
        }
    }
    // Guards against an empty package, with which the loop above would run zero times and pass.
    EXPECT_GT(models, 20);
    // Every expectation belongs to a shipped model.
    for (const StreamCase& c : kStreams) {
        // Rows with "" stand for a group and are passed over. A named row whose model was renamed
        // would otherwise go unnoticed, as the model would then be compared with the general row.
        if (c.model[0]) {
            EXPECT_TRUE(seen.count(std::string(c.manufacturer) + " / " + c.model)) << c.model;
        }
    }
}

// The mark-search routines and the DMPL media query are reached only through definitions that
// switch them on: each has a shipped model.
TEST(DriversPackage, EveryMarkRoutineAndDmplHasAModel)
{
    WriteFilePortConfig();
    struct Case {
        const char* manufacturer;
        const char* model;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        bool (*on)(const cPlotter&);
    } cases[] = {
        {"Foison", "Foison C24", [](const cPlotter& p) { return p.foisonContourcut != 0; }},
        {"Haiwojia", "Haiwojia 720", [](const cPlotter& p) { return p.haiwojiaContourcut != 0; }},
        {"Kaxing", "Kaxing KI-720", [](const cPlotter& p) { return p.IsKaxingContourCut(); }},
        {"Cotek", "Cotek E-60", [](const cPlotter& p) { return p.cotekContourcut != 0; }},
        {"Saga", "Saga 720", [](const cPlotter& p) { return p.IsSagaContourCut(); }},
        {"Helitin", "Helitin 720", [](const cPlotter& p) { return p.ModelNameContains("helitin"); }},
        {"Teneth", "Teneth TN-720", [](const cPlotter& p) { return p.IsTenethContourCut(); }},
        {"Generic", "DMPL cutter 600 mm", [](const cPlotter& p) { return p.language == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        cPlotter p(nullptr);
        p.LoadDriverDefinition(c.manufacturer, c.model);
        EXPECT_EQ(p.GetModelName(), c.model);
        EXPECT_TRUE(c.on(p));
    }
    // A plain HP-GL model switches none of them on.
    cPlotter plain(nullptr);
    // The counterpart to the table: it shows that these conditions aren't simply true for whatever
    // is loaded. Language 3 is the value the DMPL row expects.
    plain.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
    EXPECT_FALSE(plain.IsSagaContourCut() || plain.IsTenethContourCut() || plain.foisonContourcut);
    EXPECT_NE(plain.language, 3);
}

// A fresh install has no "config.xml": the defaults must give the axes every shipped
// definition gives ("Rotate90" 1), or the first job runs with x and y exchanged.
TEST(DriversPackage, FreshInstallKeepsTheDriversAxes)
{
    // Has to come before the device is made and reads its settings, because earlier tests may have
    // written a configuration.
    testenv::UseFreshHome();
    cPlotter fresh(nullptr);
    fresh.LoadPlotterPortSettings();
    EXPECT_TRUE(fresh.IsRotated90());
    for (const Member& m : ReadPackage()) {
        SCOPED_TRACE(m.name);
        wxMemoryInputStream in(m.text.data(), m.text.size());
        wxXmlDocument doc;
        ASSERT_TRUE(doc.Load(in, "UTF-8"));
        // This is the manufacturer's own "Config", the one its models inherit from. A definition
        // without the section or the key is passed over.
        const wxXmlNode* config = Child(doc.GetRoot(), "Config");
        const wxXmlNode* rotate = config ? Child(config, "Rotate90") : nullptr;
        if (rotate) {
            EXPECT_EQ(Text(rotate), "1");
        }
    }
}

}  // namespace
