// orvane-inspect, the developer tool behind scripts/inspect: opens each drawing with no window,
// the way the program opens it (cDocument::OpenFile), and prints one JSON object per file.
#include "cutting/CutCheck.h"
#include "cutting/cCut.h"
#include "cutting/cPreviewSink.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"
#include "geometry/Hypot.h"
#include "import/ImportSupport.h"
#include "platform/Paths.h"
#include "settings/cXmlStore.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Records the messages a user would see, one after the other.
class MessageCatcher : public cMainFrameLink {
public:
    void ShowMessage(long n) override { Add("text " + std::to_string(n)); }
    void ShowMessageText(const wxString& text, const wxString&) override { Add(text.ToStdString()); }
    std::string message;

private:
    void Add(const std::string& text) { message += (message.empty() ? "" : "\n\n") + text; }
};

// What the importer said when it gave nothing; a file that is not there is named as such.
std::string OpenFailure(const wxString& path, const std::string& said)
{
    if (!said.empty())
        return said;
    return wxFileExists(path) ? "the file could not be opened" : "file not found";
}

std::string Json(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", c);
                out += b;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string Number(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

// The colour an object is shown and cut in, as the colour bar tells them apart: "rrggbb" for a
// fill, "rrggbb outline" for an outline.
std::string LayerName(const PathObject* o)
{
    const bool filled = ((o->fillColour >> 24) & 0xff) == COLOUR_GIVEN;
    const uint64_t word = filled ? o->fillColour : o->strokeColour;
    char b[32];
    std::snprintf(b, sizeof b, "%02x%02x%02x%s", unsigned(word & 0xff), unsigned((word >> 8) & 0xff),
                  unsigned((word >> 16) & 0xff), filled ? "" : " outline");
    return b;
}

// The colours the drawing opens with: a JSON array of layer names, sorted.
std::string ColourList(cDocument& doc)
{
    std::set<std::string> names;
    for (PathObject* o = doc.GetObjects(); o; o = o->nextObject)
        if (o->firstNode)
            names.insert(LayerName(o));
    std::string out = "[";
    for (const std::string& n : names)
        out += (out.size() > 1 ? ", " : "") + Json(n);
    return out + "]";
}

// Each colour layer as the colour bar tells them apart, with the length its objects cut and the
// size (width, height) of each object, in millimetres of the drawing as it opened: a JSON object
// keyed as ColourList names the layers.
std::string LayerList(cDocument& doc)
{
    struct Layer {
        double mm = 0;
        std::vector<std::pair<double, double>> shapes;
    };
    std::map<std::string, Layer> layers;
    constexpr double kPointsToMm = 25.4 / 72.0;
    for (PathObject* o = doc.GetObjects(); o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        Layer& l = layers[LayerName(o)];
        l.mm += CutLength(o) * kPointsToMm;
        l.shapes.emplace_back((o->bbox[2] - o->bbox[0]) * kPointsToMm, (o->bbox[3] - o->bbox[1]) * kPointsToMm);
    }
    std::string out = "{";
    for (auto& [name, l] : layers) {
        std::sort(l.shapes.begin(), l.shapes.end(), std::greater<>());
        out += (out.size() > 1 ? ", " : "") + Json(name) + ": {\"mm\": " + Number(l.mm) + ", \"shapes\": [";
        for (size_t i = 0; i < l.shapes.size(); ++i)
            out += (i ? ", [" : "[") + Number(l.shapes[i].first) + ", " + Number(l.shapes[i].second) + "]";
        out += "]}";
    }
    return out + "}";
}

// The reader cDocument::OpenFile picks for an ending; named when no reader ran (a missing file).
std::string ImporterFor(const wxString& path)
{
    wxString p = path.Lower();
    if (p.EndsWith(".ov"))
        return "ov";
    if (p.EndsWith(".dmpl") || p.EndsWith(".plt") || p.EndsWith(".hpgl"))
        return "plt";
    if (p.EndsWith(".svg"))
        return "svg";
    if (p.EndsWith(".dxf"))
        return "contour";
    return "eps";
}

// What --rotate and --mirror ask for, in the order given: 90, 180 or 270 degrees clockwise, or
// 0 for a mirror.
using Transforms = std::vector<int>;

// Through the frame's own commands: its rotate command turns a quarter clockwise per press.
void ApplyTransforms(cDocument& doc, const Transforms& transforms)
{
    for (int t : transforms) {
        if (t == 0)
            doc.MirrorCommand();
        for (int q = 0; q < t / 90; ++q)
            doc.RotateQuarterCommand();
    }
}

// Returns false when a requested save failed.
bool Inspect(const wxString& path, const Transforms& transforms, const wxString& saveOv)
{
    cDocument doc;
    MessageCatcher frame;
    doc.InitDocument();
    doc.SetMainFrame(&frame);
    doc.SetBusy(true);
    std::string result = "ok";

    auto t0 = std::chrono::steady_clock::now();
    if (!doc.OpenFile(path)) {
        result = "error";
        frame.message = OpenFailure(path, frame.message);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (result == "ok")
        ApplyTransforms(doc, transforms);

    long objects = 0, nodes = 0, open = 0;
    std::set<uint64_t> colours;
    float r[4] = {0, 0, 0, 0};
    for (PathObject* o = doc.GetObjects(); o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        if (objects == 0)
            std::copy(o->bbox, o->bbox + 4, r);
        r[0] = std::min(r[0], o->bbox[0]);
        r[1] = std::min(r[1], o->bbox[1]);
        r[2] = std::max(r[2], o->bbox[2]);
        r[3] = std::max(r[3], o->bbox[3]);
        ++objects;
        bool isOpen = false;
        PathNode* n = o->firstNode;
        do {
            ++nodes;
            isOpen |= (n->flags & NODE_OPEN_END) != 0;
            n = n->next;
        } while (n && n != o->firstNode);
        open += isOpen;
        // The colour bar shows a filled object by its fill, any other by its stroke.
        bool filled = ((o->fillColour >> 24) & 0xff) == COLOUR_GIVEN;
        colours.insert((filled ? o->fillColour : o->strokeColour) & ~uint64_t(0x08000000));
    }
    if (result == "ok" && objects == 0)
        result = "empty";
    std::string importer = doc.lastImporter.empty() ? ImporterFor(path) : doc.lastImporter.ToStdString();
    const std::string colourList = ColourList(doc);
    bool saved = true;
    if (!saveOv.empty() && result != "error") {
        saved = doc.WriteDocument(saveOv) == 1;
        if (!saved)
            std::fprintf(stderr, "orvane-inspect: cannot write %s\n", (const char*)saveOv.utf8_str());
    }
    doc.SetMainFrame(nullptr);
    doc.ExitDocument();

    std::printf("{\"file\": %s, \"result\": \"%s\", \"message\": %s, \"importer\": \"%s\", \"objects\": %ld, "
                "\"nodes\": %ld, \"open_paths\": %ld, \"colours\": %zu, \"colour_list\": %s, "
                "\"range\": [%s, %s, %s, %s], \"size_mm\": [%s, %s], \"ms\": %s}\n",
                Json(path.ToStdString()).c_str(), result.c_str(), Json(frame.message).c_str(), importer.c_str(),
                objects, nodes, open, colours.size(), colourList.c_str(), Number(r[0]).c_str(), Number(r[1]).c_str(),
                Number(r[2]).c_str(), Number(r[3]).c_str(), Number(doc.size[0]).c_str(),
                Number(doc.size[1]).c_str(), Number(ms).c_str());
    std::fflush(stdout);
    return saved;
}


// What --cut asks for.
struct CutRequest {
    bool on = false;
    wxString manufacturer, model;
    wxString out;                // empty: a temporary file
    long copies = 1;
    long cols = 0, rows = 0;     // 0: the tiles the drawing gets when it opens
    std::vector<std::pair<wxString, wxString>> settings;   // --set KEY=VALUE, in the order given
    wxString againstOffset;      // empty: no second cut to compare the knife's reversals with
    bool checkOutlines = false;  // read the cut back against the drawing's outlines
};

// Counts the moves and cuts the job sends and the tool-down length, from the pen positions; and,
// from the device steps that actually go out, the cuts that go nowhere (zero-length) and the
// knife reversals: a cut turning back by more than 160 degrees where one of the two legs is
// 0.3 mm or shorter, the zigzag a misplaced knife-offset point makes.
class CutCounter : public cPreviewSink {
public:
    explicit CutCounter(const cPlotter* d = nullptr) : device(d) {}
    void AddMove(double x, double y) override
    {
        ++moves;
        at[0] = x;
        at[1] = y;
        if (device)
            Steps(step);
        hasLeg = false;
    }
    void AddCut(double x, double y) override
    {
        ++cuts;
        cutMm += Hypot(x - at[0], y - at[1]);
        at[0] = x;
        at[1] = y;
        if (!device)
            return;
        int64_t s[2];
        Steps(s);
        if (s[0] == step[0] && s[1] == step[1]) {
            ++zeroCuts;
            return;
        }
        const double leg[2] = {double(s[0] - step[0]) / device->stepsPerMm[0],
                               double(s[1] - step[1]) / device->stepsPerMm[1]};
        const double leg2 = leg[0] * leg[0] + leg[1] * leg[1];
        // Only a leg of 0.3 mm or less can make a reversal; a leg clearly longer (its square well
        // above 0.09) needs no exact length.
        const bool longLeg = leg2 > 0.09 * (1 + 1e-6);
        if (hasLeg && !(longLeg && lastLong) && TurnsBack(leg, leg2)) {
            ++reversals;
            turnsBack.push_back({double(step[0]) / device->stepsPerMm[0], double(step[1]) / device->stepsPerMm[1]});
        }
        lastLeg[0] = leg[0];
        lastLeg[1] = leg[1];
        lastLeg2 = leg2;
        lastLong = longLeg;
        hasLeg = true;
        step[0] = s[0];
        step[1] = s[1];
    }
    long moves = 0, cuts = 0, zeroCuts = 0, reversals = 0;
    std::vector<std::pair<double, double>> turnsBack;   // where the reversals are, device mm
    double cutMm = 0;
    double at[2] = {0, 0};

private:
    // The steps the device has just sent for its pen position (absolute or relative streams).
    void Steps(int64_t out[2]) const
    {
        for (int i = 0; i < 2; ++i)
            out[i] = device->coordinateMode == 0 ? int64_t(device->currentPoint[i] + device->originOffset[i])
                                                 : int64_t(device->currentPoint[i]);
    }
    // Whether the leg after lastLeg turns back: one of the two is 0.3 mm or shorter and the cosine
    // of their angle is below that of 160 degrees. Squared lengths and the dot product decide
    // wherever they lie plainly to one side (a billionth of the value); only near a threshold are
    // the lengths and the cosine worked out.
    bool TurnsBack(const double leg[2], double leg2) const
    {
        constexpr double below = 1 - 1e-9, above = 1 + 1e-9;
        const double shorter2 = std::min(leg2, lastLeg2);
        double len = -1, lastLen = -1;
        auto lengths = [&] {
            if (len < 0) {
                len = Hypot(leg[0], leg[1]);
                lastLen = Hypot(lastLeg[0], lastLeg[1]);
            }
        };
        if (!(shorter2 < 0.09 * below)) {
            if (shorter2 > 0.09 * above)
                return false;
            lengths();
            if (!(std::min(len, lastLen) <= 0.3))
                return false;
        }
        const double dot = leg[0] * lastLeg[0] + leg[1] * lastLeg[1];
        const double bound = kCos160 * kCos160 * leg2 * lastLeg2;
        if (dot < 0 && dot * dot > bound * above)
            return true;
        if (dot >= 0 || dot * dot < bound * below)
            return false;
        lengths();
        return dot / (len * lastLen) < std::cos(160.0 * M_PI / 180.0);
    }
    static inline const double kCos160 = std::cos(160.0 * M_PI / 180.0);
    const cPlotter* device;
    int64_t step[2] = {0, 0};
    double lastLeg[2] = {0, 0};
    double lastLeg2 = 0;      // its squared length
    bool lastLong = false;
    bool hasLeg = false;
};

// The cutter and port keys of the job, written into the tool's own "config.xml".
void WriteCutSettings(const CutRequest& cut)
{
    // The packaged knife offset: the tool's settings are a fresh copy of the defaults until the
    // first cut writes its own.
    static bool first = true;
    static wxString packagedKnifeOffset;
    cXmlStore st;
    bool defaults = st.OpenConfig();
    if (first)
        packagedKnifeOffset = st.GetValue("KnifeCompValue");
    first = false;
    st.SetValue("DeviceType", "6");
    st.SetValue("Manufacturer", cut.manufacturer);
    st.SetValue("PlotterName", cut.model);
    st.SetInt("NumCopies", int32_t(cut.copies));
    st.SetValue("KnifeCompValue", packagedKnifeOffset);
    for (const auto& kv : cut.settings)
        st.SetValue(kv.first, kv.second);
    // Written once: the defaults with the job's keys, or the tool's file with them.
    if (defaults)
        st.CloseConfig(true, true);
    else
        st.SaveConfig();
}

// An even grid of cols x rows tiles over the drawing's range.
void SetGrid(cDocument& doc, long cols, long rows)
{
    cSegments* seg = doc.GetSegments();
    const float* r = doc.GetRange();
    if (!seg->SetTileCount(cols * rows))
        return;
    for (long j = 0; j < rows; ++j)
        for (long i = 0; i < cols; ++i) {
            float* t = seg->GetTileRects()[j * cols + i];
            t[0] = i == 0 ? r[0] : r[0] + (r[2] - r[0]) * float(i) / float(cols);
            t[2] = i == cols - 1 ? r[2] : r[0] + (r[2] - r[0]) * float(i + 1) / float(cols);
            t[1] = j == 0 ? r[1] : r[1] + (r[3] - r[1]) * float(j) / float(rows);
            t[3] = j == rows - 1 ? r[3] : r[1] + (r[3] - r[1]) * float(j + 1) / float(rows);
            seg->GetTileFlags()[j * cols + i] = 0;
        }
}


// What one cut of a drawing gave.
struct CutOutcome {
    std::string result = "ok";
    std::string message;
    long bytes = 0;
    CutCounter counter;
    double feedMm = 0, importMs = 0, jobMs = 0;
    cutcheck::OutlineCheck outlines;
    long belowOrigin = 0;
    std::string colourList = "[]";
    std::string layers = "{}";
};

// Opens the drawing and runs the direct pass to the file port (into OUT, a temporary file named
// on standard error, or nowhere when `keep` is false).
CutOutcome CutOnce(const wxString& path, const CutRequest& request, bool keep)
{
    CutOutcome out;
    // The cutter's settings are stored first, as a user has chosen the cutter before opening a
    // drawing, so the program starts with them.
    WriteCutSettings(request);
    cDocument doc;
    MessageCatcher frame;
    doc.InitDocument();
    doc.SetMainFrame(&frame);
    doc.SetBusy(true);

    auto t0 = std::chrono::steady_clock::now();
    bool opened = doc.OpenFile(path) != 0;
    out.importMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const bool anything = HoldsDrawing(&doc);
    out.colourList = ColourList(doc);
    out.layers = LayerList(doc);
    if (!opened) {
        out.result = "error";
        frame.message = OpenFailure(path, frame.message);
    } else if (!anything) {
        out.result = "error";
        if (frame.message.empty())
            frame.message = "nothing to cut in the drawing";
    }

    if (out.result == "ok") {
        if (request.cols > 0)
            SetGrid(doc, request.cols, request.rows);
        cCut cut(&doc);
        out.counter = CutCounter(cut.GetDevice());
        if (cut.GetDevice()->GetModelName().empty() || cut.GetDevice()->GetModelName() != request.model) {
            out.result = "error";
            frame.message = "no cutter \"" + request.model.ToStdString() + "\" of \"" +
                            request.manufacturer.ToStdString() + "\" in drivers.pkg";
        } else {
            cutcheck::cCutReader reader(cut, &out.counter);
            std::vector<cCut::LeadInRecord> leadIns;
            cut.outputTap = request.checkOutlines ? static_cast<cPreviewSink*>(&reader) : &out.counter;
            if (request.checkOutlines)
                cut.leadInLog = &leadIns;
            auto t1 = std::chrono::steady_clock::now();
            cut.ProcessJob();
            if (request.checkOutlines) {
                out.outlines = cutcheck::CheckOutlines(doc, reader.lines, leadIns);
                out.belowOrigin = reader.belowOrigin;
            }
            out.jobMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
            out.feedMm = cut.fedLength;
            wxString temp = cut.GetDevice()->GetPort()->GetTempPath();
            if (cut.lengthError || cut.GetDevice()->HasCommError() || temp.empty()) {
                out.result = "error";
                if (frame.message.empty())
                    frame.message = "the cutter's port failed";
            } else {
                out.bytes = long(wxFileName::GetSize(temp).GetValue());
                wxString target = request.out.empty() ? temp : request.out;
                if (!keep) {
                    wxRemoveFile(temp);
                } else if (target != temp && !wxRenameFile(temp, target, true) &&
                           !(wxCopyFile(temp, target, true) && wxRemoveFile(temp))) {
                    out.result = "error";
                    frame.message = "cannot write " + target.ToStdString();
                } else if (request.out.empty()) {
                    std::fprintf(stderr, "orvane-inspect: job written to %s\n", (const char*)target.utf8_str());
                }
            }
        }
    }
    doc.SetMainFrame(nullptr);
    doc.ExitDocument();
    out.message = frame.message;
    return out;
}

// Cuts the drawing and prints one JSON line; with a knife offset to compare against, cuts it with
// that offset too and counts the reversals of the job that lie more than 1 mm from any of the
// other's. False on failure.
bool CutDrawing(const wxString& path, const CutRequest& request)
{
    CutOutcome job = CutOnce(path, request, true);
    std::string against;
    if (!request.againstOffset.empty() && job.result == "ok") {
        CutRequest other = request;
        other.settings.emplace_back("KnifeCompValue", request.againstOffset);
        other.out.clear();
        CutOutcome base = CutOnce(path, other, false);
        long fresh = 0;
        for (const auto& p : job.counter.turnsBack) {
            bool known = false;
            for (const auto& q : base.counter.turnsBack)
                known = known || std::hypot(p.first - q.first, p.second - q.second) <= 1.0;
            fresh += !known;
        }
        against = ", \"reversals_against\": " + std::to_string(base.counter.reversals) + ", \"new_reversals\": " +
                  std::to_string(fresh);
    }
    const CutCounter& c = job.counter;
    std::string outlines;
    if (request.checkOutlines) {
        const cutcheck::OutlineCheck& o = job.outlines;
        outlines = ", \"outline_points\": " + std::to_string(o.points) + ", \"uncut_points\": " +
                   std::to_string(o.uncut) + ", \"uncut_pieces\": " + std::to_string(o.pieces) +
                   ", \"widest_uncut_mm\": " + Number(o.widestPiece) + ", \"first_uncut_mm\": [" +
                   Number(o.firstUncut.x) + ", " + Number(o.firstUncut.y) + "], \"lead_ins\": " +
                   std::to_string(o.leadIns) + ", \"lead_ins_inside\": " + std::to_string(o.leadInsInside) +
                   ", \"lead_ins_into_top\": " + std::to_string(o.leadInsIntoTop) +
                   ", \"lead_ins_in_other_shapes\": " + std::to_string(o.leadInsInOther) +
                   ", \"open_lead_ins_into_fill\": " + std::to_string(o.openLeadInsIntoFill) +
                   ", \"lead_ins_clipped\": " + std::to_string(o.leadInsClipped) +
                   ", \"below_origin\": " + std::to_string(job.belowOrigin);
    }
    std::printf("{\"file\": %s, \"result\": \"%s\", \"message\": %s, \"manufacturer\": %s, \"model\": %s, "
                "\"bytes\": %ld, \"moves\": %ld, \"cuts\": %ld, \"cut_mm\": %s, \"zero_cuts\": %ld, "
                "\"reversals\": %ld%s%s, \"colour_list\": %s, \"layers\": %s, \"feed_mm\": %s, \"import_ms\": %s, "
                "\"job_ms\": %s}\n",
                Json(path.ToStdString()).c_str(), job.result.c_str(), Json(job.message).c_str(),
                Json(request.manufacturer.ToStdString()).c_str(), Json(request.model.ToStdString()).c_str(),
                job.bytes, c.moves, c.cuts, Number(c.cutMm).c_str(), c.zeroCuts, c.reversals, against.c_str(),
                outlines.c_str(), job.colourList.c_str(), job.layers.c_str(),
                Number(job.feedMm).c_str(), Number(job.importMs).c_str(), Number(job.jobMs).c_str());
    std::fflush(stdout);
    return job.result == "ok";
}

// Removes the tool's folder and everything in it, links as links.
void RemoveTree(const std::string& path)
{
    nftw(path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { std::remove(p); return 0; },
         16, FTW_DEPTH | FTW_PHYS);
}

}

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    wxLog::EnableLogging(false);
    wxFileSystem::AddHandler(new wxArchiveFSHandler());
    // The tool moves each job's file where it was asked to, or names it, or removes it itself.
    cPort::KeepFiles(true);
    cPort::UseTemporaryFiles(true);
    Transforms transforms;
    std::vector<wxString> files;
    wxString saveOv;
    CutRequest cut;
    bool bad = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--mirror") {
            transforms.push_back(0);
        } else if (a == "--rotate" && i + 1 < argc) {
            std::string v = argv[++i];
            if (v == "90" || v == "180" || v == "270")
                transforms.push_back(std::stoi(v));
            else
                bad = true;
        } else if (a == "--cut" && i + 2 < argc) {
            cut.on = true;
            cut.manufacturer = wxString::FromUTF8(argv[++i]);
            cut.model = wxString::FromUTF8(argv[++i]);
        } else if (a == "--port" && i + 1 < argc) {
            wxString v = wxString::FromUTF8(argv[++i]);
            if (!v.StartsWith("file:", &cut.out) || cut.out.empty())
                bad = true;
        } else if (a == "--copies" && i + 1 < argc) {
            if (!wxString::FromUTF8(argv[++i]).ToLong(&cut.copies) || cut.copies < 1 || cut.copies > 10000)
                bad = true;
        } else if (a == "--tiles" && i + 1 < argc) {
            wxString v = wxString::FromUTF8(argv[++i]), rows;
            wxString cols = v.BeforeFirst('x', &rows);
            if (!cols.ToLong(&cut.cols) || !rows.ToLong(&cut.rows) || cut.cols < 1 || cut.rows < 1 ||
                cut.cols * cut.rows > cSegments::kCapacity)
                bad = true;
        } else if (a == "--set" && i + 1 < argc) {
            wxString v = wxString::FromUTF8(argv[++i]), value;
            wxString key = v.BeforeFirst('=', &value);
            if (key.empty() || !v.Contains("="))
                bad = true;
            else
                cut.settings.emplace_back(key, value);
        } else if (a == "--against-knife-offset" && i + 1 < argc) {
            cut.againstOffset = wxString::FromUTF8(argv[++i]);
            double v;
            if (!cut.againstOffset.ToCDouble(&v) || !(v >= 0) || v > 10)
                bad = true;
        } else if (a == "--check-outlines") {
            cut.checkOutlines = true;
        } else if (a == "--save-ov" && i + 1 < argc) {
            saveOv = wxString::FromUTF8(argv[++i]);
        } else if (a.rfind("--", 0) == 0) {
            bad = true;
        } else {
            files.push_back(wxString::FromUTF8(argv[i]));
        }
    }
    bool cutOptions = !cut.out.empty() || cut.copies != 1 || cut.cols > 0 || !cut.settings.empty() ||
                      !cut.againstOffset.empty() || cut.checkOutlines;
    if (bad || files.empty() || (!saveOv.empty() && files.size() != 1) || (cutOptions && !cut.on) ||
        (cut.on && (!transforms.empty() || !saveOv.empty())) || (!cut.out.empty() && files.size() != 1)) {
        std::fprintf(stderr, "usage: orvane-inspect [--rotate 90|180|270] [--mirror] [--save-ov OUT] FILE...\n"
                             "       orvane-inspect --cut MANUFACTURER MODEL [--port file:OUT] [--copies N]\n"
                             "                      [--tiles COLSxROWS] [--set KEY=VALUE]... [--against-knife-offset MM]\n"
                             "                      [--check-outlines]\n"
                             "                      FILE...\n"
                             "  --cut runs the cut job with that cutter from drivers.pkg into a file (OUT, or a\n"
                             "  temporary file named on standard error) and counts its zero-length cuts and\n"
                             "  knife reversals (a turn back of more than 160 degrees by a leg of 0.3 mm or less);\n"
                             "  --set stores a settings key (\"OptimizeData=1\") before the cut;\n"
                             "  --against-knife-offset cuts each drawing again with that knife offset and counts\n"
                             "  the job's reversals that lie more than 1 mm from any of that cut's;\n"
                             "  --check-outlines reads the cut back and counts the outline points farther than\n"
                             "  0.05 mm from every cut line; the perfect cut's lead-ins inside their own shape\n"
                             "  (and those rising into a path's highest node through it), in, through or against\n"
                             "  any other shape the job cuts, of open paths into a filled shape, and not cut\n"
                             "  whole in their tile; and the moves and cuts below the cutter's origin;\n"
                             "  --rotate and --mirror apply after opening, in the order given;\n"
                             "  --rotate turns clockwise, as the rotate command does;\n"
                             "  --save-ov writes the one opened drawing as an .ov file to OUT.\n");
        return 2;
    }
    // Settings come from the packaged defaults, and the user's own folder stays untouched. The
    // tool's folder goes when it ends: in memory where the system has such a folder.
    const wxString scratch = wxDirExists("/dev/shm") && wxIsWritable("/dev/shm") ? wxString("/dev/shm") : wxFileName::GetTempDir();
    std::string home = (scratch + "/orvane-inspect-XXXXXX").ToStdString();
    if (!mkdtemp(&home[0]))
        return 1;
    wxSetEnv("XDG_DATA_HOME", wxString::FromUTF8(home.c_str()));
    bool ok = true;
    for (const wxString& f : files)
        ok = (cut.on ? CutDrawing(f, cut) : Inspect(f, transforms, saveOv)) && ok;
    RemoveTree(home);
    // Everything the tool wrote is closed; what is left in memory goes with the process, without
    // taking the toolkit's and the library's objects down one by one first.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(ok ? 0 : 1);
}
