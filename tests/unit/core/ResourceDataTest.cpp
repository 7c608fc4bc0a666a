// Checks the shipped res.pkg as built: language texts, default settings, icons and help book.
// A missing text, key or icon fails silently in the program (empty label, unset value, null
// bitmap), so these tables are the only place such a slip shows.
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Members = std::map<std::string, std::string>;

// Every file member of a zip archive held in memory or on disk, by its unix path.
Members ReadZip(wxInputStream& in, std::string* error = nullptr)
{
    Members out;
    // Reads from the caller's stream without owning it, so that stream, and for an archive in
    // memory its bytes too, must last until this function returns.
    wxZipInputStream zip(in);
    if (!zip.IsOk()) {
        if (error)
            *error = "not a zip archive";
        return out;
    }
    std::unique_ptr<wxZipEntry> entry;
    // GetNextEntry hands over a new entry that the unique_ptr then owns. The comma makes the
    // pointer itself the loop condition, so a null entry ends the loop.
    while (entry.reset(zip.GetNextEntry()), entry) {
        if (entry->IsDir())
            continue;
        std::string data;
        char buf[16384];
        // A read may return less than the buffer, so the amount appended is the count of the last
        // read. Zero marks the end of this member, not of the archive.
        while (zip.Read(buf, sizeof buf).LastRead() > 0)
            data.append(buf, zip.LastRead());
        // When two members have the same path, the later one replaces the earlier.
        out[entry->GetName(wxPATH_UNIX).ToStdString()] = data;
    }
    // An archive with nothing but directories counts as an error too, so a caller needs only the
    // error text to know that there is something to look at.
    if (error && out.empty())
        *error = "no members";
    return out;
}

const Members& Package()
{
    // Unpacked once, at the first call, and shared by all tests. A package that cannot be opened
    // gives an empty map, so lookups then report missing members instead of failing here.
    static const Members members = [] {
        wxFFileInputStream in(testenv::ResourcesDir() + "/res.pkg");
        return in.IsOk() ? ReadZip(in) : Members();
    }();
    return members;
}

const std::string* Member(const std::string& name)
{
    // The pointer leads into the static map, so it stays valid for the rest of the run and callers
    // need not copy the data.
    auto it = Package().find(name);
    return it == Package().end() ? nullptr : &it->second;
}

std::unique_ptr<wxXmlDocument> ParseXml(const std::string& bytes)
{
    // The stream reads straight from the caller's bytes, which is enough because Load has parsed
    // them all before it returns.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    auto doc = std::make_unique<wxXmlDocument>();
    // Null covers both text that is not well-formed and a document without a root, so callers may
    // use GetRoot without a check.
    if (!doc->Load(in, "UTF-8") || !doc->GetRoot())
        return nullptr;
    return doc;
}

wxXmlNode* Child(wxXmlNode* parent, const wxString& name)
{
    // A null parent finds nothing, which lets lookups be chained. Only direct children are looked
    // at, and the first match wins.
    for (wxXmlNode* n = parent ? parent->GetChildren() : nullptr; n; n = n->GetNext())
        if (n->GetType() == wxXML_ELEMENT_NODE && n->GetName() == name)
            return n;
    return nullptr;
}

// ---- language file ----

struct Texts {
    std::map<long, std::string> byId;
    // Holds the numbers met more than once, and -1 for an id that is not a number.
    std::vector<long> duplicates;
    std::string languageName;
    bool parsed = false;
};

const Texts& EnglishTexts()
{
    static const Texts texts = [] {
        Texts t;
        const std::string* bytes = Member("languages/English.xml");
        // A missing member and broken XML both leave parsed false, which is why tests check it
        // before they trust the map.
        if (!bytes)
            return t;
        auto doc = ParseXml(*bytes);
        if (!doc)
            return t;
        t.parsed = true;
        if (wxXmlNode* name = Child(doc->GetRoot(), "LanguageName"))
            t.languageName = name->GetNodeContent().utf8_str().data();
        wxXmlNode* translation = Child(doc->GetRoot(), "Translation");
        for (wxXmlNode* n = translation ? translation->GetChildren() : nullptr; n; n = n->GetNext()) {
            wxString id;
            // Skips the white space and comments between elements, and elements without an id.
            if (n->GetType() != wxXML_ELEMENT_NODE || !n->GetAttribute("id", &id))
                continue;
            long number = -1;
            // ToLong fails unless the whole attribute is a number, so an id such as 12a is
            // recorded as bad instead of being read as 12.
            if (!id.ToLong(&number)) {
                t.duplicates.push_back(-1);
                continue;
            }
            // The first text of a number is kept and a repeat is only recorded. The map alone
            // would hide the repeat.
            if (t.byId.count(number))
                t.duplicates.push_back(number);
            else
                t.byId[number] = n->GetNodeContent().utf8_str().data();
        }
        return t;
    }();
    return texts;
}

// Must move together with the language file: too high and the loop finds a hole, too low and the
// comparison with the last map key fails.
constexpr long kHighestText = 419;

TEST(ShippedLanguage, EnglishHasEveryNumberFromZeroToTheHighestOnce)
{
    const Texts& t = EnglishTexts();
    ASSERT_TRUE(t.parsed) << "languages/English.xml missing from res.pkg or not well-formed";
    EXPECT_EQ(t.languageName, "English");
    // The message is evaluated only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(t.duplicates.empty()) << "first duplicate or bad id: " << t.duplicates.front();
    // The loader stops at the first missing number, so one hole hides every text above it.
    for (long n = 0; n <= kHighestText; ++n)
        ASSERT_TRUE(t.byId.count(n)) << "text " << n << " missing: texts above it would not load";
    // The assertions in the loop guarantee that the map is not empty, so rbegin may be
    // dereferenced. The map is sorted, which makes its last key the highest number.
    EXPECT_EQ(t.byId.rbegin()->first, kHighestText) << "texts above the highest used number";
    for (const auto& [n, text] : t.byId)
        EXPECT_FALSE(text.empty()) << "text " << n << " is empty";
}

// Substrings the program replaces inside a text; they must stand in this order.
struct ReplacedParts {
    long id;
    std::vector<std::string> parts;
};

TEST(ShippedLanguage, TextsCarryTheSubstringsTheProgramReplaces)
{
    const std::vector<ReplacedParts> cases = {
        {46, {"10 mm", "50 mm", "1 mm", "0.1 mm"}},
        {357, {"300", "500", "11.81", "19.68"}},
        {410, {"10mm", "50mm", "1mm", "0.1mm"}},
        {411, {"10mm", "50mm", "1mm", "0.1mm"}},
        {417, {"10mm", "50mm", "1mm", "0.1mm"}},
    };
    const Texts& t = EnglishTexts();
    ASSERT_TRUE(t.parsed);
    for (const ReplacedParts& c : cases) {
        ASSERT_TRUE(t.byId.count(c.id)) << c.id;
        const std::string& text = t.byId.at(c.id);
        // Replacement takes the first occurrence of each part, one after the other.
        size_t from = 0;
        for (const std::string& part : c.parts) {
            // Searches from the start of the text, not from the last hit, because the replacement
            // does the same. If 0.1 mm stood before 1 mm, the search for 1 mm would hit inside it,
            // and the next part would then be found too early.
            size_t at = text.find(part);
            EXPECT_NE(at, std::string::npos) << "text " << c.id << " lacks \"" << part << "\"";
            // The remaining parts are skipped, since a position past npos would make their order
            // meaningless.
            if (at == std::string::npos)
                break;
            EXPECT_GE(at, from) << "text " << c.id << ": \"" << part << "\" first occurs too early";
            from = at + part.size();
        }
    }
}

TEST(ShippedLanguage, ContourStepCaptionHasOneStepDigitAndOneTotalDigit)
{
    const Texts& t = EnglishTexts();
    // Also covers a language file that did not parse, because the map is empty then.
    ASSERT_TRUE(t.byId.count(408));
    const std::string& caption = t.byId.at(408);
    // Every "2" becomes the total, then "1" the step: any other 1 or 2 would be rewritten too.
    size_t ones = 0, twos = 0;
    // Counts digits anywhere in the caption: a harmless-looking 12 elsewhere in it would add one
    // to both counters and fail.
    for (char c : caption) {
        ones += c == '1';
        twos += c == '2';
    }
    EXPECT_EQ(ones, 1u) << caption;
    EXPECT_EQ(twos, 1u) << caption;
}

// ---- default settings ----

enum class Kind { Text, Whole, Flag, Real };

struct Key {
    const char* name;
    // Picks the pattern the shipped value must match. It describes the written form only, not a
    // range of values.
    Kind kind;
};

// Every key any component reads from or writes to config.xml.
const Key kKeys[] = {
    {"Manufacturer", Kind::Text}, {"PlotterName", Kind::Text}, {"UseReadyMap", Kind::Whole},
    {"MetricsType", Kind::Whole}, {"UseSignModules", Kind::Flag}, {"ResizeProportionally", Kind::Flag},
    {"UseLockedScale", Kind::Flag}, {"bIsExitOk", Kind::Flag}, {"RollBackX", Kind::Real},
    {"RollBackY", Kind::Real}, {"SegmSizeX", Kind::Real}, {"SegmSizeY", Kind::Real},
    {"RollSizeX", Kind::Real}, {"RollSizeY", Kind::Real}, {"ScaleFactorX", Kind::Real},
    {"ScaleFactorY", Kind::Real}, {"ConstantOpenFilePath", Kind::Text}, {"ConstantSaveFilePath", Kind::Text},
    {"RecentPath", Kind::Text}, {"RecFile1", Kind::Text}, {"RecFile2", Kind::Text},
    {"RecFile3", Kind::Text}, {"RecFile4", Kind::Text}, {"RecFile5", Kind::Text},
    {"Language", Kind::Text}, {"ShowedBundleMsg", Kind::Whole}, {"ImportFlag", Kind::Whole},
    {"OverlapX", Kind::Real}, {"OverlapY", Kind::Real}, {"FitArea", Kind::Flag},
    {"JB_DocumentNr", Kind::Whole}, {"FolieOffsetX", Kind::Real}, {"FolieOffsetY", Kind::Real},
    {"MediaClearAlong", Kind::Real}, {"MediaFedAlong", Kind::Real}, {"MediaWorkAlong", Kind::Real},
    {"MediaWorkAcross", Kind::Real}, {"MediaHeadAlong", Kind::Real},
    {"MediaWorkAcrossFrom", Kind::Real}, {"MediaEdgeAcross", Kind::Real},
    {"LockedTilesize", Kind::Flag}, {"Rotate90", Kind::Whole}, {"LayoutPerspective", Kind::Text},
    {"LaserXOffset", Kind::Real}, {"LaserYOffset", Kind::Real}, {"PortName", Kind::Text},
    {"showWireframe", Kind::Flag}, {"XPos", Kind::Whole}, {"YPos", Kind::Whole},
    {"XSize", Kind::Whole}, {"YSize", Kind::Whole}, {"PassMarkSize", Kind::Real},
    {"DeviceType", Kind::Whole}, {"VendorID", Kind::Whole}, {"ProductID", Kind::Whole},
    {"Baud", Kind::Whole}, {"Parity", Kind::Whole}, {"Databit", Kind::Whole},
    {"Stopbit", Kind::Whole}, {"Hardware", Kind::Whole}, {"UseWindowsSetting", Kind::Whole},
    {"UseSpooling", Kind::Flag}, {"DTR", Kind::Whole}, {"DSR", Kind::Whole},
    {"RTS", Kind::Whole}, {"CTS", Kind::Whole}, {"TcpIp", Kind::Text},
    {"TcpPort", Kind::Whole}, {"OptimizeData", Kind::Flag}, {"UseSoftwareForceSpeed", Kind::Flag},
    {"ForceMove", Kind::Flag}, {"CloseCommunication", Kind::Whole}, {"KnifeCompValue", Kind::Real},
    {"CurveResolution", Kind::Whole}, {"ShowFeedDialog", Kind::Flag}, {"CalibrationXratio", Kind::Real},
    {"CalibrationYratio", Kind::Real}, {"LaserRegmarkSize", Kind::Real}, {"CutPressure", Kind::Whole},
    {"CutSpeed", Kind::Whole}, {"CutSpeedSim", Kind::Whole}, {"WeedFrameDistans", Kind::Real},
    {"tempWeedFrameDistans", Kind::Real}, {"MountingFrameSize", Kind::Real}, {"UseMountingFrame", Kind::Flag},
    {"NumLapsPassMarken", Kind::Whole}, {"NumLaps", Kind::Whole}, {"TileDistance", Kind::Real},
    {"PerfectCutLength", Kind::Real}, {"OverridePouncing", Kind::Whole}, {"OverridePouncing_Down", Kind::Real},
    {"OverridePouncing_Up", Kind::Real}, {"bUseSafeLongCut", Kind::Flag}, {"NumCopies", Kind::Whole},
    {"SortTiles", Kind::Flag}, {"WeedFrame", Kind::Flag}, {"CutPage", Kind::Flag},
    {"StackTiles", Kind::Flag}, {"SortXY", Kind::Flag}, {"SortPaths", Kind::Flag},
    {"SortInnerObjectsFirst", Kind::Flag}, {"StepbyStepCutting", Kind::Flag}, {"SimulateSlowfeeding", Kind::Flag},
    {"PathOverlap", Kind::Real}, {"ExtraTestFeed", Kind::Real}, {"UsePerfectCut", Kind::Flag},
    {"CalibrationSize", Kind::Real}, {"StepByStepLength", Kind::Real}, {"StepByStepOverlap", Kind::Real},
    {"EndPosition", Kind::Flag}, {"preXpos", Kind::Whole}, {"preYpos", Kind::Whole},
    {"preXsize", Kind::Whole}, {"preYsize", Kind::Whole}, {"preZoomMode", Kind::Whole},
    {"ShowDirections", Kind::Flag}, {"AnimationSpeed", Kind::Whole}, {"GR_NrOfPoints", Kind::Whole},
    {"GR_Pattern", Kind::Whole}, {"GR_RegLength", Kind::Real}, {"GR_NumCuts", Kind::Whole},
    {"GR_UseArray", Kind::Flag}, {"GR_ArrayX", Kind::Whole}, {"GR_ArrayY", Kind::Whole},
    {"GR_UseArrayDistance", Kind::Flag}, {"GR_ArrayDistance", Kind::Real}, {"SquareMetricsType", Kind::Whole},
};

// Keys whose readers divide by the value or count with it: a shipped 0 would break them.
const char* const kPositiveKeys[] = {
    "ScaleFactorX", "ScaleFactorY", "NumLaps", "NumLapsPassMarken", "NumCopies",
    "PassMarkSize", "LaserRegmarkSize", "XSize", "YSize", "TcpPort", "CalibrationSize",
};

struct Defaults {
    std::map<std::string, std::string> values;
    // Filled because values cannot show a repeat: a second element of the same name overwrites the
    // first there.
    std::vector<std::string> duplicates;
    bool parsed = false;
};

const Defaults& ShippedDefaults()
{
    static const Defaults d = [] {
        Defaults out;
        const std::string* bytes = Member("default_config.xml");
        if (!bytes)
            return out;
        auto doc = ParseXml(*bytes);
        if (!doc)
            return out;
        out.parsed = true;
        // The element name is the key and its content the value. Only direct children of the root
        // are read, so a nested element would not be found.
        for (wxXmlNode* n = doc->GetRoot()->GetChildren(); n; n = n->GetNext()) {
            if (n->GetType() != wxXML_ELEMENT_NODE)
                continue;
            std::string name = n->GetName().ToStdString();
            if (out.values.count(name))
                out.duplicates.push_back(name);
            out.values[name] = n->GetNodeContent().utf8_str().data();
        }
        return out;
    }();
    return d;
}

TEST(ShippedDefaults, HoldEveryKeyOnceInTheFormTheStoreWrites)
{
    const Defaults& d = ShippedDefaults();
    ASSERT_TRUE(d.parsed) << "default_config.xml missing from res.pkg or not well-formed";
    EXPECT_TRUE(d.duplicates.empty()) << "duplicate key " << d.duplicates.front();
    // Numbers as the store writes them: no locale separators, booleans as 0/1 ("true" reads as 0).
    const std::regex whole("-?[0-9]+"), flag("[01]"), real("-?[0-9]+\\.[0-9]{6}");
    // Collects the names of the table so that the last loop can check the other direction: a
    // shipped key that the table lacks.
    std::set<std::string> known;
    for (const Key& k : kKeys) {
        known.insert(k.name);
        auto it = d.values.find(k.name);
        if (it == d.values.end()) {
            // Recorded without stopping, so that one run lists all missing keys.
            ADD_FAILURE() << "key " << k.name << " missing";
            continue;
        }
        const std::string& v = it->second;
        switch (k.kind) {
        // regex_match needs the whole value to fit, so 1.0 and an empty value both fail as a whole
        // number.
        case Kind::Whole: EXPECT_TRUE(std::regex_match(v, whole)) << k.name << " = \"" << v << "\""; break;
        case Kind::Flag: EXPECT_TRUE(std::regex_match(v, flag)) << k.name << " = \"" << v << "\""; break;
        // Six decimals with a point: 25.400000 passes, while 25.4 and 25,400000 fail.
        case Kind::Real: EXPECT_TRUE(std::regex_match(v, real)) << k.name << " = \"" << v << "\""; break;
        case Kind::Text: break;
        }
    }
    // A key new to the shipped settings therefore has to be added to kKeys with its kind, and one
    // removed from kKeys has to leave the settings too.
    for (const auto& [name, value] : d.values)
        EXPECT_TRUE(known.count(name)) << "key " << name << " is read by nothing";
}

TEST(ShippedDefaults, ValuesThatMustNotBeZeroAndTheLanguageExists)
{
    const Defaults& d = ShippedDefaults();
    ASSERT_TRUE(d.parsed);
    for (const char* key : kPositiveKeys) {
        auto it = d.values.find(key);
        // Has to stop the test, because the next line reads through the iterator.
        ASSERT_NE(it, d.values.end()) << key;
        // strtod gives 0 for text that does not start with a number, so such a value fails here as
        // well.
        EXPECT_GT(std::strtod(it->second.c_str(), nullptr), 0.0) << key << " = \"" << it->second << "\"";
    }
    ASSERT_TRUE(d.values.count("Language"));
    EXPECT_NE(Member("languages/" + d.values.at("Language") + ".xml"), nullptr)
        << "the shipped language has no file";
}

// ---- icons ----

enum class Fit { Any, Exact, AtLeast, AtMost };

struct Icon {
    const char* member;
    // Says how width and height are compared with the picture: as its exact size, its minimum or
    // its maximum. With Any they are not read, and the table gives them as 0.
    Fit fit;
    int width, height;
};

// Every icon the program loads, with the size its window needs.
const Icon kIcons[] = {
    // main tool bar
    {"gfx/open.png", Fit::Exact, 48, 48}, {"gfx/saveas.png", Fit::Exact, 48, 48},
    {"gfx/preview.png", Fit::Exact, 48, 48}, {"gfx/writejobinfo.png", Fit::Exact, 48, 48},
    {"gfx/settings.png", Fit::Exact, 48, 48}, {"gfx/help.png", Fit::Exact, 48, 48},
    // tools tool bar, 43 pixels wide
    {"gfx/arrow.png", Fit::AtMost, 43, 43}, {"gfx/segmtools.png", Fit::AtMost, 43, 43},
    {"gfx/zoomtools.png", Fit::AtMost, 43, 43}, {"gfx/measuretools.png", Fit::AtMost, 43, 43},
    {"gfx/weedtools.png", Fit::AtMost, 43, 43}, {"gfx/regmarktools.png", Fit::AtMost, 43, 43},
    {"gfx/specialtools.png", Fit::AtMost, 43, 43}, {"gfx/cutout.png", Fit::AtMost, 43, 43},
    // side panel and colour bar (42-pixel buttons)
    {"gfx/axis.png", Fit::Exact, 32, 48}, {"gfx/cutter0.png", Fit::Any, 0, 0}, {"gfx/cutter90.png", Fit::Any, 0, 0},
    {"gfx/snaptoobj.png", Fit::AtMost, 42, 42}, {"gfx/showfill.png", Fit::AtMost, 42, 42},
    {"gfx/showallcolors.png", Fit::AtMost, 42, 42}, {"gfx/jog_up.png", Fit::AtMost, 42, 42},
    {"gfx/jog_down.png", Fit::AtMost, 42, 42}, {"gfx/colorbuttonoverlay.png", Fit::AtLeast, 29, 28},
    // jog, preview, dialogs
    {"gfx/jog_left.png", Fit::Any, 0, 0}, {"gfx/jog_origo.png", Fit::Any, 0, 0}, {"gfx/jog_right.png", Fit::Any, 0, 0},
    {"gfx/knife.png", Fit::AtLeast, 16, 29}, {"gfx/prv_zoomin.png", Fit::Any, 0, 0},
    {"gfx/prv_zoomout.png", Fit::Any, 0, 0}, {"gfx/prv_zoom.png", Fit::Any, 0, 0},
    {"gfx/prv_fitwidth.png", Fit::Any, 0, 0}, {"gfx/prv_fitlength.png", Fit::Any, 0, 0},
    {"gfx/prv_hand.png", Fit::Any, 0, 0}, {"gfx/prv_exit.png", Fit::Any, 0, 0},
    {"gfx/prv_play.png", Fit::Any, 0, 0}, {"gfx/prv_stop.png", Fit::Any, 0, 0},
    {"gfx/printer_24.png", Fit::Any, 0, 0}, {"gfx/rolandgx24cropmarks.png", Fit::Any, 0, 0},
    {"gfx/graphtec_rotate0.png", Fit::Exact, 117, 117}, {"gfx/graphtec_rotate90.png", Fit::Exact, 117, 117},
    {"gfx/graphtec_regmark1.png", Fit::Exact, 67, 67}, {"gfx/graphtec_regmark2.png", Fit::Exact, 67, 67},
    {"gfx/graphtec_regmarksize.png", Fit::Exact, 165, 82}, {"gfx/simplecut_right.png", Fit::Any, 0, 0},
    {"gfx/simplecut_left.png", Fit::Any, 0, 0}, {"gfx/simplecut_bottom.png", Fit::Any, 0, 0},
    {"gfx/summacropmarks.png", Fit::Exact, 228, 252},
    // preferences pages: a 48 x 48 image list
    {"gfx/cutting.png", Fit::Exact, 48, 48}, {"gfx/locale.png", Fit::Exact, 48, 48},
    {"gfx/defaultfolders.png", Fit::Exact, 48, 48}, {"gfx/logo.png", Fit::Any, 0, 0},
    // context tool bar, 43 pixels high
    {"gfx/variousbar/arrow.png", Fit::AtMost, 43, 43}, {"gfx/variousbar/vertsegm.png", Fit::AtMost, 43, 43},
    {"gfx/variousbar/weedtools.png", Fit::AtMost, 43, 43}, {"gfx/variousbar/snapregmark.png", Fit::AtMost, 43, 43},
    {"gfx/variousbar/rotate90.png", Fit::AtMost, 43, 43}, {"gfx/variousbar/rotatemin.png", Fit::AtMost, 43, 43},
    {"gfx/variousbar/rotate0.png", Fit::AtMost, 43, 43}, {"gfx/variousbar/mirror.png", Fit::AtMost, 43, 43},
    {"gfx/variousbar/deactivatesegment.png", Fit::AtMost, 43, 43},
    {"gfx/segmentbar/arrow.png", Fit::AtMost, 43, 43}, {"gfx/segmentbar/vertsegment.png", Fit::AtMost, 43, 43},
    {"gfx/segmentbar/horizsegment.png", Fit::AtMost, 43, 43}, {"gfx/segmentbar/smallsegment.png", Fit::AtMost, 43, 43},
    {"gfx/segmentbar/overlapsegment.png", Fit::AtMost, 43, 43},
    {"gfx/segmentbar/deactivatesegment.png", Fit::AtMost, 43, 43},
    {"gfx/segmentbar/deactivateallsegment.png", Fit::AtMost, 43, 43},
    {"gfx/segmentbar/activateallsegment.png", Fit::AtMost, 43, 43},
    {"gfx/zoombar/zoomin.png", Fit::AtMost, 43, 43}, {"gfx/zoombar/zoomout.png", Fit::AtMost, 43, 43},
    {"gfx/zoombar/zoom100.png", Fit::AtMost, 43, 43},
    {"gfx/measurebar/measuresnap.png", Fit::AtMost, 43, 43}, {"gfx/measurebar/measurefree.png", Fit::AtMost, 43, 43},
    {"gfx/weedbar/horizweedline.png", Fit::AtMost, 43, 43}, {"gfx/weedbar/vertweedline.png", Fit::AtMost, 43, 43},
    {"gfx/weedbar/shortweedline.png", Fit::AtMost, 43, 43}, {"gfx/weedbar/invweedline.png", Fit::AtMost, 43, 43},
    {"gfx/weedbar/detailedweedline.png", Fit::AtMost, 43, 43}, {"gfx/weedbar/weedrect.png", Fit::AtMost, 43, 43},
    {"gfx/weedbar/automaticweed.png", Fit::AtMost, 43, 43}, {"gfx/weedbar/delweedlines.png", Fit::AtMost, 43, 43},
    {"gfx/regmarkbar/snapregmark.png", Fit::AtMost, 43, 43}, {"gfx/regmarkbar/freeregmark.png", Fit::AtMost, 43, 43},
    {"gfx/regmarkbar/toggleregmark.png", Fit::AtMost, 43, 43}, {"gfx/regmarkbar/delregmark.png", Fit::AtMost, 43, 43},
    {"gfx/regmarkbar/activateallregmarks.png", Fit::AtMost, 43, 43},
    {"gfx/regmarkbar/deactivateallregmarks.png", Fit::AtMost, 43, 43},
    {"gfx/regmarkbar/regmarksizeup.png", Fit::AtMost, 43, 43},
    {"gfx/regmarkbar/regmarksizedown.png", Fit::AtMost, 43, 43},
    {"gfx/specialbar/arrow.png", Fit::AtMost, 43, 43}, {"gfx/specialbar/toggleallornone.png", Fit::AtMost, 43, 43},
    {"gfx/specialbar/toggleselected.png", Fit::AtMost, 43, 43},
    {"gfx/specialbar/activedeactive.png", Fit::AtMost, 43, 43},
    {"gfx/specialbar/changecolor.png", Fit::AtMost, 43, 43},
};

// PNG stores its numbers with the highest byte first: 00 00 00 30 is 48. Reading through unsigned
// char keeps a byte of 0x80 or more from becoming negative and spoiling the higher bits. The
// caller must make sure that four bytes follow the position.
uint32_t BigEndian32(const std::string& s, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Png {
    // Becomes true only when the end chunk is reached with a size and some pixel data already
    // read.
    bool ok = false;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    // The contents of the IDAT chunks joined in file order. They are pieces of one zlib stream, so
    // none of them can be unpacked alone.
    std::string idat;
};

Png ReadPngChunks(const std::string& bytes)
{
    Png png;
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 33 bytes are the signature of 8 and a complete header chunk: 4 for the length, 4 for the
    // type, 13 of data and 4 for the checksum.
    if (bytes.size() < 33 || bytes.compare(0, 8, kSignature, 8) != 0)
        return png;
    // A chunk takes at least 12 bytes besides its data. Keeping that many ahead makes the
    // subtraction below safe from going under zero.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        uint32_t length = BigEndian32(bytes, at);
        // Compares the length with what is left instead of adding it to the position, so a huge
        // length cannot wrap round and pass.
        if (length > bytes.size() - at - 12)
            return png;
        std::string type = bytes.substr(at + 4, 4);
        // The 13 bytes are required because the fields read here reach up to the last of them, at
        // offset 20 from the start of the chunk.
        if (type == "IHDR" && length >= 13) {
            png.width = BigEndian32(bytes, at + 8);
            png.height = BigEndian32(bytes, at + 12);
            png.bitDepth = static_cast<unsigned char>(bytes[at + 16]);
            png.colourType = static_cast<unsigned char>(bytes[at + 17]);
            png.interlace = static_cast<unsigned char>(bytes[at + 20]);
        } else if (type == "IDAT") {
            png.idat += bytes.substr(at + 8, length);
        } else if (type == "IEND") {
            png.ok = png.width > 0 && png.height > 0 && !png.idat.empty();
            return png;
        }
        // Steps over length, type, data and checksum. The checksum is not compared, and unknown
        // chunks are passed over the same way.
        at += 12 + length;
    }
    // The data ran out before an end chunk, so ok is still false even if a size was read.
    return png;
}

// Alpha of every pixel of an 8-bit, non-interlaced RGBA image; empty when it is another kind.
std::vector<unsigned char> AlphaPlane(const Png& png)
{
    // Colour type 6 is RGB with alpha. The loop below relies on four bytes a pixel and on rows
    // stored from top to bottom.
    if (!png.ok || png.bitDepth != 8 || png.colourType != 6 || png.interlace != 0)
        return {};
    const size_t stride = size_t(png.width) * 4;
    // Each row is stored with one filter byte in front: a picture of 48 by 48 unpacks to (192 + 1)
    // * 48 = 9264 bytes.
    std::vector<unsigned char> raw((stride + 1) * png.height);
    uLongf rawSize = raw.size();
    // Too much data for the buffer is reported by uncompress itself. Too little is not, so the
    // size it wrote is compared as well.
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(png.idat.data()), png.idat.size()) != Z_OK ||
        rawSize != raw.size())
        return {};
    // The row above the first one counts as zeros, which the filters rely on.
    std::vector<unsigned char> prev(stride, 0), line(stride);
    std::vector<unsigned char> alpha;
    alpha.reserve(size_t(png.width) * png.height);
    for (uint32_t y = 0; y < png.height; ++y) {
        const unsigned char filter = raw[y * (stride + 1)];
        const unsigned char* in = &raw[y * (stride + 1) + 1];
        for (size_t x = 0; x < stride; ++x) {
            // The same colour channel to the left, above, and above left. The step is 4 because a
            // pixel has four bytes, and the first pixel of a row has zeros on its left.
            int a = x >= 4 ? line[x - 4] : 0, b = prev[x], c = x >= 4 ? prev[x - 4] : 0;
            int predictor = 0;
            switch (filter) {
            case 1: predictor = a; break;
            case 2: predictor = b; break;
            case 3: predictor = (a + b) / 2; break;
            case 4: {
                // The Paeth filter takes whichever neighbour is nearest to a + b - c, with ties
                // going to a, then b. For a = 10, b = 20 and c = 15 the estimate is 15, so c is
                // used.
                int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                break;
            }
            default: break;
            }
            // The sum is meant to wrap at 256, as the encoder subtracted the same way: 200 + 100
            // gives 44.
            line[x] = static_cast<unsigned char>(in[x] + predictor);
        }
        for (uint32_t x = 0; x < png.width; ++x)
            alpha.push_back(line[x * 4 + 3]);
        // The next row is predicted from the restored bytes, not from the filtered ones, so the
        // copy has to wait until this row is done.
        prev = line;
    }
    return alpha;
}

TEST(ShippedIcons, EveryIconIsAPngOfTheSizeItsWindowNeeds)
{
    // Stops at once when the package itself is absent, which would otherwise be reported as a
    // failure for each icon.
    ASSERT_FALSE(Package().empty()) << "res.pkg missing or unreadable in " << testenv::ResourcesDir();
    for (const Icon& icon : kIcons) {
        const std::string* bytes = Member(icon.member);
        if (!bytes) {
            ADD_FAILURE() << icon.member << " missing";
            continue;
        }
        Png png = ReadPngChunks(*bytes);
        if (!png.ok) {
            // A truncated picture ends here too, since ReadPngChunks wants the end chunk. The loop
            // goes on, so one run names all bad icons.
            ADD_FAILURE() << icon.member << " is not a readable PNG";
            continue;
        }
        const int w = int(png.width), h = int(png.height);
        switch (icon.fit) {
        case Fit::Exact:
            EXPECT_TRUE(w == icon.width && h == icon.height) << icon.member << " is " << w << "x" << h;
            break;
        case Fit::AtLeast:
            EXPECT_TRUE(w >= icon.width && h >= icon.height) << icon.member << " is " << w << "x" << h;
            break;
        case Fit::AtMost:
            EXPECT_TRUE(w <= icon.width && h <= icon.height) << icon.member << " is " << w << "x" << h;
            break;
        case Fit::Any: break;
        }
    }
}

TEST(ShippedIcons, KnifeTipSitsOnThePixelThePreviewAnchors)
{
    const std::string* bytes = Member("gfx/knife.png");
    ASSERT_NE(bytes, nullptr);
    Png png = ReadPngChunks(*bytes);
    // A picture that could not be read, has no alpha or is interlaced gives an empty plane, so one
    // assertion covers them all.
    std::vector<unsigned char> alpha = AlphaPlane(png);
    ASSERT_FALSE(alpha.empty()) << "knife.png must be 8-bit RGBA so that its background is transparent";
    // Rows are stored one after the other without padding. There is no range check: pixel (15, 28)
    // exists only in a picture of at least 16 by 29, the minimum kIcons sets for this icon.
    auto at = [&](uint32_t x, uint32_t y) { return alpha[size_t(y) * png.width + x]; };
    // The preview draws pixel (15, 28) on the knife position: the tip must be there and nothing below it.
    EXPECT_GE(int(at(15, 28)), 128);
    int belowTip = 0;
    for (uint32_t y = 29; y < png.height; ++y)
        for (uint32_t x = 0; x < png.width; ++x)
            belowTip += at(x, y) >= 32;
    EXPECT_EQ(belowTip, 0) << "opaque pixels below the tip";
    EXPECT_EQ(int(at(0, 0)), 0) << "background not transparent";
}

// ---- help book ----

std::string ParamValue(const std::string& tag, const std::string& param)
{
    std::smatch m;
    // Expects name before value, both in double quotes, in any letter case. The parameter name
    // goes into the pattern as it is, so it must not contain characters special to a regex.
    std::regex re("<param\\s+name=\"" + param + "\"\\s+value=\"([^\"]*)\"", std::regex::icase);
    return std::regex_search(tag, m, re) ? m[1].str() : std::string();
}

std::string Unescape(std::string s)
{
    // The ampersand has to come last. If it were first, &amp;lt; would turn into &lt; and then
    // into a bare bracket, though it stands for the text &lt;.
    const std::pair<const char*, const char*> entities[] = {{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at; (at = s.find(from)) != std::string::npos;)
            s.replace(at, std::strlen(from), to);
    return s;
}

// Name -> page of every sitemap entry of a contents or index file.
std::vector<std::pair<std::string, std::string>> SitemapEntries(const std::string& hhc)
{
    std::vector<std::pair<std::string, std::string>> out;
    // The class [\s\S] also matches line breaks, which a dot does not, and the lazy *? stops at
    // the first closing tag. A greedy match would swallow all entries into one.
    std::regex object("<object\\s+type=\"text/sitemap\">([\\s\\S]*?)</object>", std::regex::icase);
    for (std::sregex_iterator it(hhc.begin(), hhc.end(), object), end; it != end; ++it) {
        std::string body = (*it)[1].str();
        // Only the name is unescaped, because it is compared with plain texts. An entry without a
        // Local gets an empty page, which the help test then reports as missing.
        out.emplace_back(Unescape(ParamValue(body, "Name")), ParamValue(body, "Local"));
    }
    return out;
}

std::string ProjectOption(const std::string& hhp, const std::string& option)
{
    std::smatch m;
    // With multiline, ^ matches at the start of each line and not just of the file. The value
    // stops before a carriage return, so files with Windows line ends give clean names.
    std::regex re("^" + option + "=([^\\r\\n]*)", std::regex::icase | std::regex::multiline);
    return std::regex_search(hhp, m, re) ? m[1].str() : std::string();
}

TEST(ShippedHelp, EnglishBookIsAZippedProjectWhoseTopicsTheDialogsFind)
{
    const std::string* htb = Member("help/English_mac.htb");
    ASSERT_NE(htb, nullptr) << "help/English_mac.htb missing from res.pkg";
    wxMemoryInputStream in(htb->data(), htb->size());
    std::string error;
    Members book = ReadZip(in, &error);
    ASSERT_TRUE(error.empty()) << "help book: " << error;

    std::string hhp;
    // The length check comes first, so the position given to compare cannot go below zero. If
    // there were several projects, the last one by name would be used.
    for (const auto& [name, data] : book)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".hhp") == 0)
            hhp = data;
    ASSERT_FALSE(hhp.empty()) << "no .hhp project in the help book";

    const std::string contents = ProjectOption(hhp, "Contents file");
    const std::string index = ProjectOption(hhp, "Index file");
    const std::string start = ProjectOption(hhp, "Default topic");
    // An option the project lacks reads as an empty name, which no member has, so it fails here.
    // The two assertions also keep book[...] below from adding empty members.
    ASSERT_TRUE(book.count(contents)) << "contents file \"" << contents << "\" missing";
    ASSERT_TRUE(book.count(index)) << "index file \"" << index << "\" missing";
    EXPECT_TRUE(book.count(start)) << "default topic \"" << start << "\" missing";

    std::set<std::string> topics;
    // Both pointers lead into the map, whose elements stay in place, so the pointer comparison
    // further down can tell the contents from the index.
    for (const std::string* file : {&book[contents], &book[index]}) {
        auto entries = SitemapEntries(*file);
        EXPECT_FALSE(entries.empty());
        for (const auto& [name, local] : entries) {
            EXPECT_FALSE(name.empty());
            // Drops the anchor, as the archive knows only pages: page.htm#part becomes page.htm.
            // Without a # find gives npos and the whole text is kept.
            std::string page = local.substr(0, local.find('#'));
            EXPECT_TRUE(book.count(page)) << "\"" << name << "\" points at missing page \"" << local << "\"";
        }
        // Only names in the contents count as topics. A name found just in the index would not
        // satisfy the checks at the end.
        if (file == &book[contents])
            for (const auto& e : entries)
                topics.insert(e.first);
    }

    // Dialog help buttons pass these texts as topics; the menu passes a fixed one.
    const Texts& t = EnglishTexts();
    ASSERT_TRUE(t.parsed);
    for (long id : {377L, 378L, 379L, 380L, 381L, 383L}) {
        ASSERT_TRUE(t.byId.count(id));
        EXPECT_TRUE(topics.count(t.byId.at(id))) << "topic \"" << t.byId.at(id) << "\" (text " << id
                                                 << ") is not in the contents";
    }
    EXPECT_TRUE(topics.count("The menu"));
}

// ---- what the code asks for ----

// Every source file of the program, read whole.
std::vector<std::pair<std::string, std::string>> ProgramSources()
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::filesystem::path root = std::filesystem::path(ORVANE_SOURCE_DIR) / "src";
    // With an error code the walk does not throw: a missing source folder gives an empty list, and
    // an error on the way ends the loop with what was read so far.
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        // The path is stored relative to src, which keeps the failure messages short.
        if (it->is_regular_file() && (ext == ".cpp" || ext == ".h"))
            out.emplace_back(it->path().lexically_relative(root).string(), testenv::ReadFile(it->path().string()));
    }
    return out;
}

TEST(CodeAgainstResources, EveryLiteralTextNumberHasARealText)
{
    const Texts& t = EnglishTexts();
    ASSERT_TRUE(t.parsed);
    // Matches only a plain number between the brackets, so GetText(12) is checked and GetText(id)
    // is passed over. The search is on raw text and also sees calls inside comments.
    const std::regex call("GetText\\s*\\(\\s*([0-9]+)\\s*\\)");
    for (const auto& [file, text] : ProgramSources())
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
            long n = std::stol((*it)[1].str());
            auto found = t.byId.find(n);
            if (found == t.byId.end())
                ADD_FAILURE() << file << " asks for text " << n << ", which the language file lacks";
            else
                EXPECT_NE(found->second, "(unused)") << file << " asks for text " << n << ", a placeholder";
        }
}

TEST(CodeAgainstResources, EveryLiteralIconNameIsInThePackage)
{
    ASSERT_FALSE(Package().empty());
    // Both arguments must be string literals; a call with a name built at run time is not seen.
    const std::regex call("LoadResourceBitmap\\s*\\(\\s*\"([^\"]*)\"\\s*,\\s*\"([^\"]*)\"\\s*\\)");
    for (const auto& [file, text] : ProgramSources())
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
            std::string folder = (*it)[1].str(), name = (*it)[2].str();
            // The folder may be empty: "zoombar" with "zoomin.png" becomes gfx/zoombar/zoomin.png,
            // and an empty folder with "open.png" becomes gfx/open.png without a double slash.
            std::string member = "gfx/" + (folder.empty() ? "" : folder + "/") + name;
            EXPECT_NE(Member(member), nullptr) << file << " loads " << member << ", which res.pkg lacks";
        }
}

} // namespace
