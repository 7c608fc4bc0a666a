#include "import/ImportSupport.h"

#include "document/cDocument.h"
#include "fileio/FileBytes.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fileio/cProgress.h"

uint8_t NearestByte(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    return uint8_t(std::lround(v * 255));
}

bool EnclosesNoArea(const std::vector<std::pair<double, double>>& points)
{
    if (points.empty())
        return true;
    // Points beyond any number are no line; whoever checks the reach of points deals with them.
    for (const auto& p : points)
        if (!std::isfinite(p.first) || !std::isfinite(p.second))
            return false;
    const auto& a = points.front();
    // The point farthest from the first gives the line's direction.
    double far = 0;
    std::pair<double, double> b = a;
    for (const auto& p : points) {
        const double d = std::hypot(p.first - a.first, p.second - a.second);
        if (d > far) {
            far = d;
            b = p;
        }
    }
    if (far == 0)
        return true;
    const double tolerance = std::max(0.01, far * 1e-6);
    const double dx = (b.first - a.first) / far, dy = (b.second - a.second) / far;
    for (const auto& p : points)
        if (std::fabs((p.first - a.first) * dy - (p.second - a.second) * dx) > tolerance)
            return false;
    return true;
}

const char* FindBytes(const char* text, std::size_t size, const char* word, std::size_t length)
{
    if (length == 0)
        return text;
    if (size < length)
        return nullptr;
    if (length == 1)
        return static_cast<const char*>(std::memchr(text, word[0], size));
    const std::size_t last = size - length;     // the last place the word can start
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(word[0]), end = _mm_set1_epi8(word[length - 1]);
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + length - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, end))));
        while (mask) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask));
            if (std::memcmp(text + at + 1, word + 1, length - 2) == 0)
                return text + at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= last; ++i)
        if (text[i] == word[0] && std::memcmp(text + i, word, length) == 0)
            return text + i;
    return nullptr;
}

bool ReadWholeFile(const wxString& path, std::string* bytes)
{
    return orvane::ReadRegularFile(static_cast<const char*>(path.fn_str()), bytes, kMaxImportBytes);
}

void ReportUnreadable(cDocument* doc, const wxString& path)
{
    if (doc && doc->GetMainFrame())
        doc->GetMainFrame()->ShowMessageText("The file could not be read:\n" + path, "Message");
}

bool HoldsDrawing(const cDocument* doc)
{
    // A path all of whose points lie on one spot (a plot file's lone pen-down point) has nothing a
    // cutter could cut.
    auto hasExtent = [](const PathObject* o) {
        const PathNode* first = o->firstNode;
        const PathNode* n = first;
        do {
            for (const float* p : {n->end, n->incoming, n->outgoing})
                if (p[0] != first->end[0] || p[1] != first->end[1])
                    return true;
            n = n->next;
        } while (n && n != first);
        return false;
    };
    for (const PathObject* o = doc->GetObjects(); o; o = o->nextObject)
        if (o->firstNode && hasExtent(o))
            return true;
    return false;
}

bool DropOversizedObjects(cDocument* doc)
{
    auto wider = [](const float* b) {
        return !(double(b[2]) - b[0] <= kMaxDrawingSpan) || !(double(b[3]) - b[1] <= kMaxDrawingSpan);
    };
    bool dropped = false;
    for (PathObject* o = doc->GetObjects(); o;) {
        PathObject* next = o->nextObject;
        if (o->firstNode && wider(o->bbox)) {
            doc->DeleteMainObject(o);
            dropped = true;
        }
        o = next;
    }
    float all[4] = {0, 0, 0, 0};
    bool first = true;
    for (PathObject* o = doc->GetObjects(); o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        for (int i = 0; i < 2; ++i) {
            all[i] = first ? o->bbox[i] : std::min(all[i], o->bbox[i]);
            all[i + 2] = first ? o->bbox[i + 2] : std::max(all[i + 2], o->bbox[i + 2]);
        }
        first = false;
    }
    // Nothing left once the oversized shapes went: the drawing as a whole is too large.
    bool refused = (!first && wider(all)) || (first && dropped);
    if (refused)
        while (PathObject* o = doc->GetObjects())
            doc->DeleteMainObject(o);
    if (!dropped && !refused)
        return false;
    doc->ApplyObjectOps(nullptr, 4);
    if (cMainFrameLink* frame = doc->GetMainFrame())
        frame->ShowMessageText(refused ? "The drawing spans more than 100 m, more than any cutter can take; it was "
                                         "not imported."
                                       : "Parts of the drawing are larger than 100 m, more than any cutter can take; "
                                         "they were left out.",
                               "Message");
    return true;
}

ImportProgress::ImportProgress(cDocument* doc) : progress(new cProgress(doc)) {}

ImportProgress::~ImportProgress() = default;

void ImportProgress::Start(const wxString& title, uint64_t total)
{
    int32_t maximum = total > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(total);
    step = total / 500 + 1;
    last = 0;
    started = true;
    progress->Start(title, wxString(), maximum);
}

void ImportProgress::Update(uint64_t position)
{
    if (!started || position - last < step)
        return;
    last = position;
    progress->Update(position > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(position));
}

void ImportProgress::End()
{
    if (!started)
        return;
    started = false;
    progress->End();
}

namespace {

// One segment of a ring: its start, two controls and end (a straight one has its ends as
// controls).
struct RingSegment {
    double p[4][2];
    bool straight;
};

// The segments a ring cuts: the closing segment of an open ring is left out, and so is any
// segment that goes nowhere.
std::vector<RingSegment> CutSegments(const PathObject* o)
{
    std::vector<RingSegment> out;
    const PathNode* first = o->firstNode;
    if (!first || !first->prev)
        return out;
    // The closing segment of an open ring joins two nodes that end it; the builder makes it the
    // ring's last, and a ring of one segment has no other.
    auto joinsEnds = [](const PathNode* n) {
        return n->prev && (n->flags & NODE_OPEN_END) && (n->prev->flags & NODE_OPEN_END);
    };
    const PathNode* closing = joinsEnds(first->prev) ? first->prev : nullptr;
    for (const PathNode* n = first; !closing && n; n = n->next == first ? nullptr : n->next)
        if (joinsEnds(n))
            closing = n;
    const PathNode* n = first;
    do {
        const PathNode* prev = n->prev;
        if (!prev)
            return {};
        const bool phantom = n == closing;
        RingSegment s;
        s.straight = (n->flags & NODE_STRAIGHT) != 0;
        const float* pts[4] = {prev->end, s.straight ? prev->end : prev->outgoing, s.straight ? n->end : n->incoming,
                               n->end};
        for (int i = 0; i < 4; ++i) {
            s.p[i][0] = pts[i][0];
            s.p[i][1] = pts[i][1];
        }
        bool nowhere = true;
        for (int i = 1; i < 4; ++i)
            nowhere = nowhere && s.p[i][0] == s.p[0][0] && s.p[i][1] == s.p[0][1];
        if (!phantom && !nowhere)
            out.push_back(s);
        n = n->next;
    } while (n && n != first);
    return out;
}

bool SameSegment(const RingSegment& a, const RingSegment& b, bool reversed, double tolerance)
{
    // A straight segment and a curve whose controls lie on its ends are the same cut.
    for (int i = 0; i < 4; ++i) {
        const double* q = b.p[reversed ? 3 - i : i];
        if (std::fabs(a.p[i][0] - q[0]) > tolerance || std::fabs(a.p[i][1] - q[1]) > tolerance)
            return false;
    }
    return true;
}

// A straight segment, or a curve whose controls lie on the line between its ends.
bool LiesOnItsChord(const RingSegment& s, double tolerance)
{
    if (s.straight)
        return true;
    const double dx = s.p[3][0] - s.p[0][0], dy = s.p[3][1] - s.p[0][1];
    const double length = std::hypot(dx, dy);
    for (int i = 1; i < 3; ++i) {
        const double ex = s.p[i][0] - s.p[0][0], ey = s.p[i][1] - s.p[0][1];
        const double off = length > 0 ? std::fabs(ex * dy - ey * dx) / length : std::hypot(ex, ey);
        // Within the line, and between its ends.
        const double along = length > 0 ? (ex * dx + ey * dy) / length : 0;
        if (off > tolerance || along < -tolerance || along > length + tolerance)
            return false;
    }
    return true;
}

bool RingIsOpen(const PathObject* o)
{
    const PathNode* n = o->firstNode;
    do {
        if (n->flags & NODE_OPEN_END)
            return true;
        n = n->next;
    } while (n && n != o->firstNode);
    return false;
}

uint32_t PaintedColour(const PathObject* o, bool filled)
{
    return uint32_t((filled ? o->fillColour : o->strokeColour) & 0xFFFFFF);
}

} // namespace

void MarkPaintedPath(const std::vector<PathObject*>& outlines, bool evenOdd)
{
    std::vector<PathObject*> v;
    for (PathObject* o : outlines)
        if (o)
            v.push_back(o);
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        if (v[i]->nextObject != v[i + 1])
            return;
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i]->flags |= OBJ_PATH_KNOWN;
        if (evenOdd)
            v[i]->flags |= OBJ_PATH_EVEN_ODD;
        else
            v[i]->flags &= ~uint64_t(OBJ_PATH_EVEN_ODD);
        if (i + 1 < v.size())
            v[i]->flags |= OBJ_PATH_GOES_ON;
        else
            v[i]->flags &= ~uint64_t(OBJ_PATH_GOES_ON);
    }
}

double CutLength(const PathObject* o)
{
    double length = 0;
    for (const RingSegment& s : CutSegments(o)) {
        double x = s.p[0][0], y = s.p[0][1];
        const int steps = s.straight ? 1 : 16;
        for (int k = 1; k <= steps; ++k) {
            const double t = double(k) / steps, u = 1 - t;
            const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
            double nx = 0, ny = 0;
            for (int i = 0; i < 4; ++i) {
                nx += w[i] * s.p[i][0];
                ny += w[i] * s.p[i][1];
            }
            length += std::hypot(nx - x, ny - y);
            x = nx;
            y = ny;
        }
    }
    return length;
}

bool SameOutline(const PathObject* filled, const PathObject* outline, double tolerance)
{
    if (!filled || !outline || !filled->firstNode || !outline->firstNode)
        return false;
    const std::vector<RingSegment> f = CutSegments(filled), s = CutSegments(outline);
    if (s.empty() || f.size() < s.size() || f.size() > s.size() + 1)
        return false;
    const bool lacksOne = f.size() == s.size() + 1;
    if (lacksOne && !RingIsOpen(outline))
        return false;
    const size_t n = f.size();
    for (size_t start = 0; start < n; ++start)
        for (int dir : {1, -1}) {
            if (!SameSegment(f[start], s[0], dir < 0, tolerance))
                continue;
            size_t k = 1;
            for (; k < s.size(); ++k)
                if (!SameSegment(f[(start + n + size_t(dir) * k) % n], s[k], dir < 0, tolerance))
                    break;
            if (k < s.size())
                continue;
            // The segment the outline leaves out is the straight one that closes the fill (which
            // an SVG path's "Z" writes as a curve whose controls lie on its line).
            if (!lacksOne || LiesOnItsChord(f[(start + n + size_t(dir) * k) % n], tolerance))
                return true;
        }
    return false;
}

namespace {

// Rings of the same outline have boxes within a point of each other on every side: cells of two
// points hold each corner, and a ring's twin lies in its cell or a neighbour.
constexpr float kBoxTolerance = 1.0f;
constexpr float kCell = 2 * kBoxTolerance;
// Paths are written again under another matrix rounded to a thousandth or so of a point.
constexpr double kOutlineTolerance = 0.05;

int32_t CellOf(float v)
{
    const float c = std::floor(v / kCell);
    return c >= 2e9f ? INT32_MAX : c <= -2e9f ? INT32_MIN : int32_t(c);
}

// A box's cell that holds more paintings than this is filed by their corners too.
constexpr std::size_t kCrowded = 16;
// Twins have their corners within the outline tolerance of each other; a cell of corners holds a
// corner's twin, or its neighbour across the edge the corner lies near does.
constexpr double kCornerCell = 0.5;

int32_t CornerCell(double v)
{
    const double c = std::floor(v / kCornerCell);
    return !(c < 2e9) ? INT32_MAX : !(c > -2e9) ? INT32_MIN : int32_t(c);
}

int NearCornerCells(double v, int32_t out[2])
{
    const int32_t own = CornerCell(v);
    out[0] = own;
    if (own == INT32_MAX || own == INT32_MIN)
        return 1;
    const double at = v - double(own) * kCornerCell;
    if (at <= kOutlineTolerance) {
        out[1] = own - 1;
        return 2;
    }
    if (kCornerCell - at <= kOutlineTolerance) {
        out[1] = own + 1;
        return 2;
    }
    return 1;
}

// The cells of a ring's corners, each once. Its nodes end where its segments end, filled (closed)
// or only outlined without its closing segment (open: the builder's last node ends where the ring
// began), from any start and in either direction: each corner has its twin's near it.
void CornerCellsOf(const PathObject* o, std::vector<std::pair<int32_t, int32_t>>& cells)
{
    cells.clear();
    const PathNode* first = o->firstNode;
    for (const PathNode* n = first; n; n = n->next == first ? nullptr : n->next)
        cells.emplace_back(CornerCell(n->end[0]), CornerCell(n->end[1]));
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

bool SameBox(const PathObject* a, const PathObject* b)
{
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(a->bbox[k] - b->bbox[k]) <= kBoxTolerance))
            return false;
    return true;
}

} // namespace

cRepaintedPaths::Key cRepaintedPaths::KeyOf(const PathObject* o, bool filled)
{
    return {PaintedColour(o, filled), filled, CellOf(o->bbox[0]), CellOf(o->bbox[1])};
}

void cRepaintedPaths::Add(Cell& cell, PathObject* o)
{
    cell.members.push_back(o);
    std::vector<std::pair<int32_t, int32_t>> cells;
    if (cell.corners) {
        CornerCellsOf(o, cells);
        for (const auto& c : cells)
            (*cell.corners)[c].push_back(o);
    } else if (cell.members.size() > kCrowded) {
        cell.corners = std::make_unique<Corners>();
        for (PathObject* m : cell.members) {
            CornerCellsOf(m, cells);
            for (const auto& c : cells)
                (*cell.corners)[c].push_back(m);
        }
    }
}

void cRepaintedPaths::Remove(Cell& cell, PathObject* o)
{
    auto drop = [o](std::vector<PathObject*>& v) {
        auto at = std::find(v.begin(), v.end(), o);
        if (at == v.end())
            return false;
        *at = v.back();
        v.pop_back();
        return true;
    };
    if (!drop(cell.members) || !cell.corners)
        return;
    std::vector<std::pair<int32_t, int32_t>> cells;
    CornerCellsOf(o, cells);
    for (const auto& c : cells) {
        auto corner = cell.corners->find(c);
        if (corner != cell.corners->end() && drop(corner->second) && corner->second.empty())
            cell.corners->erase(corner);
    }
}

void cRepaintedPaths::NearCorners(const Cell& cell, const PathObject* o, std::vector<PathObject*>& out)
{
    // Looked for near the corner of o that fewest of them share: one is the fewest a twin leaves.
    std::size_t fewest = SIZE_MAX;
    int32_t bestX[2] = {0, 0}, bestY[2] = {0, 0};
    int bestNx = 0, bestNy = 0;
    const PathNode* first = o->firstNode;
    for (const PathNode* n = first; n && fewest > 1; n = n->next == first ? nullptr : n->next) {
        int32_t xs[2], ys[2];
        const int nx = NearCornerCells(n->end[0], xs), ny = NearCornerCells(n->end[1], ys);
        std::size_t count = 0;
        for (int ix = 0; ix < nx; ++ix)
            for (int iy = 0; iy < ny; ++iy) {
                auto corner = cell.corners->find({xs[ix], ys[iy]});
                if (corner != cell.corners->end())
                    count += corner->second.size();
            }
        if (count < fewest) {
            fewest = count;
            std::copy(xs, xs + 2, bestX);
            std::copy(ys, ys + 2, bestY);
            bestNx = nx;
            bestNy = ny;
        }
    }
    const std::size_t from = out.size();
    if (fewest == 0 || fewest == SIZE_MAX)
        return;
    for (int ix = 0; ix < bestNx; ++ix)
        for (int iy = 0; iy < bestNy; ++iy) {
            auto corner = cell.corners->find({bestX[ix], bestY[iy]});
            if (corner != cell.corners->end())
                out.insert(out.end(), corner->second.begin(), corner->second.end());
        }
    // A ring with corners in two of those cells stands in both.
    std::sort(out.begin() + std::ptrdiff_t(from), out.end());
    out.erase(std::unique(out.begin() + std::ptrdiff_t(from), out.end()), out.end());
}

std::vector<PathObject*> cRepaintedPaths::Painted(const std::vector<PathObject*>& objects, bool filled)
{
    std::vector<PathObject*> repeated;
    std::vector<PathObject*> candidates;
    for (PathObject* o : objects) {
        if (!o || !o->firstNode)
            continue;
        const Key key = KeyOf(o, filled);
        Colour& colour = colours[key.colour];
        if (!colour.filing) {
            if (colour.waiting[!filled].empty()) {
                colour.waiting[filled].emplace_back(key, o);
                continue;
            }
            colour.filing = true;
            for (auto& kind : colour.waiting) {
                for (const auto& [k, w] : kind)
                    Add(filed[k], w);
                std::vector<std::pair<Key, PathObject*>>().swap(kind);
            }
        }
        bool held = false;
        // The paintings of the other kind in the same colour whose box is this one's: in the
        // corner's cell, or in the neighbour on the side the corner lies nearer.
        const int32_t sideX = o->bbox[0] - float(key.x) * kCell < kBoxTolerance ? -1 : 1;
        const int32_t sideY = o->bbox[1] - float(key.y) * kCell < kBoxTolerance ? -1 : 1;
        for (int32_t dx : {0, sideX})
            for (int32_t dy : {0, sideY}) {
                if (held && !filled)
                    break;
                if ((dx < 0 && key.x == INT32_MIN) || (dx > 0 && key.x == INT32_MAX) ||
                    (dy < 0 && key.y == INT32_MIN) || (dy > 0 && key.y == INT32_MAX))
                    continue;
                auto cell = filed.find({key.colour, !filled, key.x + dx, key.y + dy});
                if (cell == filed.end())
                    continue;
                // A crowded cell gives only those with a corner near each of this one's.
                candidates.clear();
                if (cell->second.corners)
                    NearCorners(cell->second, o, candidates);
                else
                    candidates = cell->second.members;
                for (PathObject* other : candidates) {
                    if (!SameBox(o, other) ||
                        !(filled ? SameOutline(o, other, kOutlineTolerance) : SameOutline(other, o, kOutlineTolerance)))
                        continue;
                    held = true;
                    if (!filled)
                        break;
                    // An earlier outline of this fill: it goes.
                    repeated.push_back(other);
                    Remove(cell->second, other);
                }
                if (cell->second.members.empty())
                    filed.erase(cell);
            }
        if (held && !filled)
            repeated.push_back(o);
        else
            Add(filed[key], o);
    }
    return repeated;
}

void cRepaintedPaths::Forget(PathObject* o)
{
    if (!o || colours.empty())
        return;
    for (bool filled : {true, false}) {
        const Key key = KeyOf(o, filled);
        auto colour = colours.find(key.colour);
        if (colour == colours.end())
            continue;
        // Most often the painting just made: looked for from the end.
        auto& waiting = colour->second.waiting[filled];
        for (size_t i = waiting.size(); i-- > 0;)
            if (waiting[i].second == o) {
                waiting.erase(waiting.begin() + std::ptrdiff_t(i));
                break;
            }
        auto cell = filed.find(key);
        if (cell == filed.end())
            continue;
        Remove(cell->second, o);
        if (cell->second.members.empty())
            filed.erase(cell);
    }
}

void cRepaintedPaths::Clear()
{
    filed.clear();
    colours.clear();
}

void LeftOutLayers::Add(uint64_t colourWord, bool filled, double points)
{
    const std::pair<uint32_t, bool> key(uint32_t(colourWord & 0xFFFFFF), filled);
    for (auto& layer : layers)
        if (layer.first == key) {
            layer.second += points;
            return;
        }
    layers.emplace_back(key, points);
}

wxString LeftOutLayers::Describe() const
{
    auto sorted = layers;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    wxString out;
    for (const auto& layer : sorted) {
        const uint32_t c = layer.first.first;
        out += wxString::Format("%s#%02x%02x%02x%s %s mm", out.empty() ? "" : "; ", c & 0xFF, (c >> 8) & 0xFF,
                                (c >> 16) & 0xFF, layer.first.second ? "" : " outline",
                                wxString::FromCDouble(layer.second * 25.4 / 72.0, 1));
    }
    return out;
}
