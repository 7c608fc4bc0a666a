#include "import/cSvgImport.h"
#include "fileio/FileBytes.h"

#include "document/cDocument.h"
#include "import/ImportSupport.h"
#include "import/SvgImage.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <cmath>
#include <sys/stat.h>

namespace {

// Points of one path beyond this (about 3.5 km) come only from broken or hostile files.
constexpr float kMaxCoordinate = 1.0e7f;
// Larger files are refused rather than read into memory whole.
constexpr wxFileOffset kMaxFileBytes = wxFileOffset(256) * 1024 * 1024;

constexpr uint64_t kGiven = uint64_t(0x02) << 24;
constexpr uint64_t kNone = uint64_t(0x08) << 24;
// Document units are points; dashes are stored in millimetres.
constexpr double kPointsToMm = 25.4 / 72.0;

uint32_t PaintColour(const SvgPaint& paint)
{
    if (paint.kind == SVG_PAINT_COLOUR)
        return paint.colour & 0xFFFFFF;
    // A gradient is cut in the colour of its first stop.
    if (paint.gradient && !paint.gradient->stops.empty())
        return paint.gradient->stops.front().colour & 0xFFFFFF;
    return 0;
}

// The length of the path in points (cubic segments in even steps), closed or as it stands.
double PathLength(const SvgPath& path, bool closed)
{
    const std::vector<SvgPoint>& pt = path.points;
    double length = 0;
    for (std::size_t i = 0; i + 3 < pt.size(); i += 3) {
        double x = pt[i].x, y = pt[i].y;
        for (int k = 1; k <= 16; ++k) {
            const double t = k / 16.0, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            const double nx = a * pt[i].x + b * pt[i + 1].x + c * pt[i + 2].x + d * pt[i + 3].x;
            const double ny = a * pt[i].y + b * pt[i + 1].y + c * pt[i + 2].y + d * pt[i + 3].y;
            length += std::hypot(nx - x, ny - y);
            x = nx;
            y = ny;
        }
    }
    if (closed && !pt.empty())
        length += std::hypot(double(pt.back().x) - pt[0].x, double(pt.back().y) - pt[0].y);
    return std::isfinite(length) ? length : 0;
}

// "#rrggbb, #rrggbb": colours as the user's drawing program writes them.
wxString Colours(const std::vector<uint32_t>& colours)
{
    wxString out;
    for (uint32_t c : colours)
        out += wxString::Format("%s#%02x%02x%02x", out.empty() ? "" : ", ", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return out;
}

bool WithinReach(const SvgPath& path)
{
    for (const SvgPoint& p : path.points)
        if (!(std::fabs(p.x) <= kMaxCoordinate) || !(std::fabs(p.y) <= kMaxCoordinate))
            return false;
    return true;
}

const char kUnusablePaths[] =
    "Some paths could not be used: their points lie beyond any size that can be cut. They were left out.";

const char kEndsEarly[] =
    "The SVG file ends early (it may have been cut short while it was copied or saved): only the part of the "
    "drawing that comes before its end was read, so parts of the drawing may be missing.";

// Shapes whose size or place is written in a form that cannot be read.
wxString UnreadText(long count, const std::vector<uint32_t>& colours)
{
    return wxString::Format("%ld shapes give their size or place in a form that cannot be read (not a number, or "
                            "a percentage of a drawing of no known size); they were left out (%s).",
                            count, Colours(colours));
}

} // namespace

cSvgImport::cSvgImport(cDocument* d) : doc(d) {}

cSvgImport::~cSvgImport() = default;

void cSvgImport::Message(const wxString& text)
{
    if (cMainFrameLink* frame = doc->GetMainFrame())
        frame->ShowMessageText(text, "Message");
}

bool cSvgImport::Import(const wxString& path)
{
    wxLogNull noLog;
    std::vector<char> text;
    bool readable = orvane::ReadRegularFile(static_cast<const char*>(path.fn_str()), &text, uint64_t(kMaxFileBytes));
    text.push_back(0);
    if (!readable) {
        // The user's drawing stays as it was.
        Message("Error, cannot open the file.\n\n" + path);
        return false;
    }
    return ImportText(text);
}

bool cSvgImport::ImportText(std::vector<char>& text)
{
    if (text.empty() || text.back() != 0)
        text.push_back(0);
    doc->ClearDocument();
    doc->ResetCurrentObject();
    doc->NewObject();
    doc->SetObjects(doc->GetCurrentObject());

    // SVG and CSS pixels are 96 per inch (files of Inkscape before 0.92: 90, see the parser).
    std::unique_ptr<SvgImage> image = ParseSvg(text.data(), "pt", 96.0f);
    bool drawn = false;
    bool truncated = image && image->truncated;
    bool circular = image && image->circular;
    const bool endsEarly = image && image->endsEarly;
    const bool hasText = image && image->textElements > 0;
    const bool hasMarkers = image && image->markerUses > 0;
    const std::vector<uint32_t> textColours = image ? image->textColours : std::vector<uint32_t>();
    const std::vector<uint32_t> markedColours = image ? image->markedColours : std::vector<uint32_t>();
    const long unreadShapes = image ? long(image->unreadShapes) : 0;
    const std::vector<uint32_t> unreadColours = image ? image->unreadColours : std::vector<uint32_t>();
    unusable = image && image->unusable;
    if (image)
        BuildObjects(*image, &drawn);
    const long dots = RemoveSmallRings();
    doc->ApplyObjectOps(nullptr, 4);
    image.reset();
    // What is left after the dots went decides, not what was drawn.
    if (!HoldsDrawing(doc)) {
        // Paths beyond reach and none else: the file holds nothing to cut.
        Message(wxString("Error, cannot find any vector data.") +
                (endsEarly ? wxString("\n\n") + kEndsEarly : wxString()) +
                (hasText ? "\n\nText needs to be converted to paths." : "") +
                (unreadShapes > 0 ? "\n\n" + UnreadText(unreadShapes, unreadColours) : wxString()) +
                (drawn && dots > 0 ? "\n\nIts dots are too small to cut." : ""));
        return false;
    }
    if (endsEarly)
        Message(kEndsEarly);
    if (unusable)
        Message(kUnusablePaths);
    bool oversized = DropOversizedObjects(doc);
    if (oversized && !HoldsDrawing(doc))
        return false;
    if (hasText)
        Message("The text of the drawing (" + Colours(textColours) +
                ") was not imported.\n\nText needs to be converted to paths.");
    if (unreadShapes > 0)
        Message(UnreadText(unreadShapes, unreadColours));
    if (hasMarkers)
        Message("The markers of the drawing (arrowheads and the like) were not imported" +
                (markedColours.empty() ? wxString() : " (on paths in " + Colours(markedColours) + ")") + ".");
    if (hiddenObjects > 0)
        Message(wxString::Format("%ld objects lie on layers or in elements that the drawing keeps hidden, where no "
                                 "viewer shows them; they were left out (%s).",
                                 hiddenObjects, hiddenLayers.Describe()));
    if (clippedObjects > 0)
        Message(wxString::Format("%ld objects lie wholly outside the clipping paths that frame them, where no viewer "
                                 "shows them; they were left out (%s).",
                                 clippedObjects, clippedLayers.Describe()));
    if (unclippedObjects > 0)
        Message(wxString::Format("%ld objects lie inside clipping paths made of text, whose letters cannot be read "
                                 "here: the clips were not applied, and the objects were imported whole and will "
                                 "be cut whole (%s).",
                                 unclippedObjects, unclippedLayers.Describe()));
    if (outlineShapes > 0)
        Message(wxString::Format("%ld shapes are filled in one colour and outlined in another: each is cut once, as "
                                 "its fill; their outlines were left out (%s).",
                                 outlineShapes, outlinesLeftOut.Describe()));
    doc->ComputeScale(0);
    if (truncated)
        Message("The drawing is larger than can be imported; only a part of it was read.");
    if (circular)
        Message("The drawing refers to itself (a \"use\" inside the element it copies); that copy was left out.");
    return true;
}

void cSvgImport::BuildObjects(const SvgImage& image, bool* drawn)
{
    // SVG's y axis points down; the page's bottom edge becomes y = 0.
    const float height = image.height;
    for (const SvgShape& shape : image.shapes) {
        // A shape filled and outlined is cut once, as its fill, in the fill's colour. The dash is
        // the outline's.
        uint64_t fill, stroke;
        if (shape.fill.kind != SVG_PAINT_NONE) {
            fill = PaintColour(shape.fill) | kGiven;
            stroke = kNone;
        } else if (shape.stroke.kind != SVG_PAINT_NONE) {
            fill = kNone;
            stroke = PaintColour(shape.stroke) | kGiven;
        } else {
            // Neither painted nor cut.
            continue;
        }
        // What the drawing hides, or its clips hide wholly, is drawn nowhere and cut nowhere: it
        // is counted for the user.
        if (shape.hidden || shape.clippedAway) {
            long& count = shape.hidden ? hiddenObjects : clippedObjects;
            LeftOutLayers& layers = shape.hidden ? hiddenLayers : clippedLayers;
            for (const SvgPath& path : shape.paths)
                if (path.points.size() >= 4) {
                    ++count;
                    layers.Add(fill != kNone ? fill : stroke, fill != kNone, PathLength(path, fill != kNone));
                }
            continue;
        }
        // A clip made of letters is not applied: the shape is cut whole, and the user is told.
        if (shape.clipNotApplied)
            for (const SvgPath& path : shape.paths)
                if (path.points.size() >= 4) {
                    ++unclippedObjects;
                    unclippedLayers.Add(fill != kNone ? fill : stroke, fill != kNone, PathLength(path, fill != kNone));
                }
        // An outline in another colour than the fill is not cut: the user is told how much.
        const SvgPaint& outline = shape.stroke.kind != SVG_PAINT_NONE ? shape.stroke : shape.heldStroke;
        if (fill != kNone && outline.kind != SVG_PAINT_NONE && PaintColour(outline) != (fill & 0xFFFFFF)) {
            bool any = false;
            for (const SvgPath& path : shape.paths)
                if (path.points.size() >= 4) {
                    outlinesLeftOut.Add(PaintColour(outline) | kGiven, false, PathLength(path, path.closed));
                    any = true;
                }
            outlineShapes += any;
        }
        bool dashed = shape.dash[0] != 0.0f && shape.dash[1] != 0.0f && fill == kNone;
        std::vector<PathObject*> made;
        for (const SvgPath& path : shape.paths) {
            if (path.points.size() < 4)
                continue;
            if (!WithinReach(path)) {
                unusable = true;
                continue;
            }
            *drawn = true;
            const std::vector<SvgPoint>& pt = path.points;
            doc->PathMoveTo(pt[0].x, height - pt[0].y);
            for (std::size_t i = 0; i + 3 < pt.size(); i += 3)
                doc->PathCurveTo(pt[i + 1].x, height - pt[i + 1].y, pt[i + 2].x, height - pt[i + 2].y,
                                 pt[i + 3].x, height - pt[i + 3].y);
            // A fill closes the path, as every viewer fills it: the closed shape is cut.
            if (fill != kNone && std::hypot(pt.back().x - pt[0].x, pt.back().y - pt[0].y) > 0.005f)
                doc->PathLineTo(pt[0].x, height - pt[0].y);
            if (dashed) {
                PathObject* o = doc->GetCurrentObject();
                if (o) {
                    double scale = double(shape.dashScale) * kPointsToMm;
                    o->flags |= OBJ_OWN_VALUES;
                    o->pounceValues[0] = float(double(shape.dash[0]) * scale);
                    o->pounceValues[1] = float(double(shape.dash[1]) * scale);
                }
            }
            made.push_back(doc->PathClose(fill, stroke));
        }
        MarkPaintedPath(made, fill != kNone && shape.evenOdd);
        // A fill and an outline of the same path, drawn as two elements one after the other, in
        // one colour: cut once, as the fill.
        for (PathObject* o : repainted.Painted(made, fill != kNone))
            doc->DeleteMainObject(o);
    }
}

long cSvgImport::RemoveSmallRings()
{
    long removed = 0;
    PathObject* o = doc->GetObjects();
    while (o) {
        PathObject* next = o->nextObject;
        PathNode* first = o->firstNode;
        if (first && doc->CountNodes(first) < 3) {
            bool small = false;
            PathNode* n = first;
            do {
                PathNode* m = n->next ? n->next : first;
                if (std::hypot(n->end[0] - m->end[0], n->end[1] - m->end[1]) <= 0.1f) {
                    small = true;
                    break;
                }
                n = n->next;
            } while (n && n != first);
            if (small) {
                doc->DeleteMainObject(o);
                ++removed;
            }
        }
        o = next;
    }
    return removed;
}
