#include "import/cPltImport.h"

#include "document/cDocument.h"
#include "import/ImportSupport.h"

#include <wx/convauto.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void CopyWord(char (&slot)[8], const char* text)
{
    std::memset(slot, 0, sizeof slot);
    if (text)
        std::strncpy(slot, text, sizeof slot - 1);
}

bool IsNumberStart(int c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); }

// Length of a leading PJL job header: universal exit sequences and "@PJL" lines. HP-GL/2 sent
// to printers comes wrapped like this, and the header's "@" must not pass for DMPL.
size_t PjlHeaderLength(const std::string& b)
{
    static const char uel[] = "\x1b%-12345X";
    const size_t uelLen = sizeof uel - 1;
    size_t p = 0;
    for (;;) {
        if (b.compare(p, uelLen, uel) == 0) {
            p += uelLen;
            continue;
        }
        size_t q = p;
        while (q < b.size() && (b[q] == '\r' || b[q] == '\n' || b[q] == ' ' || b[q] == '\t'))
            ++q;
        if (b.compare(q, 4, "@PJL") == 0) {
            size_t nl = b.find('\n', q);
            p = nl == std::string::npos ? b.size() : nl + 1;
            continue;
        }
        return p;
    }
}

} // namespace

cPltImport::cPltImport(cDocument* doc) : document(doc)
{
    SetCommandWords("PA", "PR", "PU", "PD", "SP", ",", ";");
    penColours[0] = MakeColourWord(0, 0, 0, COLOUR_GIVEN);
    penColours[1] = MakeColourWord(0, 0, 255, COLOUR_GIVEN);
    penColours[2] = MakeColourWord(255, 0, 0, COLOUR_GIVEN);
    penColours[3] = MakeColourWord(0, 255, 0, COLOUR_GIVEN);
    penColours[4] = MakeColourWord(255, 0, 255, COLOUR_GIVEN);
    penColours[5] = MakeColourWord(255, 255, 0, COLOUR_GIVEN);
    penColours[6] = MakeColourWord(0, 255, 255, COLOUR_GIVEN);
    penColours[7] = MakeColourWord(175, 156, 120, COLOUR_GIVEN);
}

cPltImport::~cPltImport() {}

void cPltImport::SetScale(double plotUnitsPerMm) { scale = plotUnitsPerMm; }

void cPltImport::SetCommandWords(const char* absolute, const char* relative, const char* penUp,
                                 const char* penDown, const char* selectPen, const char* sep,
                                 const char* term)
{
    CopyWord(absoluteWord, absolute);
    CopyWord(relativeWord, relative);
    CopyWord(penUpWord, penUp);
    CopyWord(penDownWord, penDown);
    CopyWord(selectPenWord, selectPen);
    CopyWord(separator, sep);
    CopyWord(terminator, term);
}

uint64_t cPltImport::PenColour(int index) const
{
    // Plotters commonly offer more pens than the table has colours: later pens repeat it.
    if (index < 0)
        index = 0;
    return penColours[index % kPenCount];
}

bool cPltImport::BeginsCommand(int c) const
{
    if (c <= 0)
        return false;
    // HP-GL's polygon words: FP and EP.
    if (dialect == kHpgl && (c == 'F' || c == 'E'))
        return true;
    return c == (unsigned char)penUpWord[0] || c == (unsigned char)penDownWord[0] ||
           c == (unsigned char)absoluteWord[0] || c == (unsigned char)relativeWord[0] ||
           c == (unsigned char)selectPenWord[0];
}

float cPltImport::ToDocument(double plotValue) const
{
    if (plotValue == 0.0)
        return 0.0f;
    float v = float(plotValue);
    float mm = float(double(v) / scale);
    float pt = float(double(mm) / (25.4 / 72.0));
    return std::isfinite(pt) ? pt : 0.0f;
}

bool cPltImport::DetectDialect(const wxString& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes))
        return false;
    return DetectDialectText(bytes, PjlHeaderLength(bytes));
}

bool cPltImport::DetectDialectText(const std::string& bytes, size_t start)
{
    // The first 64 characters decide; a few bytes more than 64 characters can take are decoded.
    size_t len = std::min(bytes.size() - std::min(start, bytes.size()), size_t(64 * 4 + 4));
    wxString text = len ? wxString(bytes.data() + start, wxConvAuto(), len) : wxString();
    if (text.length() > 64)
        text.Truncate(64);

    dialect = kHpgl;
    bool plot = text.Contains("IN") || text.Contains("PA") || text.Contains("PR") ||
                text.Contains("PU") || text.Contains("PD");
    // ";:" opens every DMPL program. "EC" and "@" are DMPL too, but HP-GL has an "EC" command
    // of its own, so they count only where nothing HP-GL-like was seen.
    bool dmpl = text.Contains(";:") || (!plot && (text.Contains("EC") || text.Contains("@")));
    if (dmpl) {
        dialect = kDmpl;
        SetCommandWords("A", "R", "U", "D", "S", ",", " ");
        return true;
    }
    return plot;
}

bool cPltImport::Import(const wxString& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        ReportUnreadable(document, path);
        return false;
    }
    return ImportBytes(bytes);
}

bool cPltImport::ImportBytes(const std::string& bytes)
{
    size_t header = PjlHeaderLength(bytes);
    if (!DetectDialectText(bytes, header))
        return false;

    coordinateMode = 1;
    penState = 3;
    polygonMode = false;
    polygonFilled = false;
    polygonEdged = false;
    polygon.clear();
    polygonFill.clear();
    penWidth = kDefaultPenWidth;
    penWidths.clear();
    labelTerminator = 3;
    labels = 0;
    repainted.Clear();
    p1p2Known = false;
    p1[0] = p1[1] = p2[0] = p2[1] = 0;
    scaling = false;
    scaledBlind = false;
    scalingNotice.clear();

    document->ClearDocument();
    document->ResetCurrentObject();
    document->NewObject();
    document->SetObjects(document->GetCurrentObject());
    startPoint[0] = startPoint[1] = 0;
    currentPoint[0] = currentPoint[1] = 0;

    InputStream in(bytes);
    in.pos = header;
    ImportProgress progress(document);
    progress.Start("Parse plt-data", bytes.size());

    if (dialect == kDmpl && bytes.find("END") != std::string::npos) {
        // A character that breaks "END" is used up, not tried again as its start.
        int matched = 0;
        while (matched < 3 && !in.AtEnd())
            matched = in.Get() == "END"[matched] ? matched + 1 : 0;
        in.Get();
    }

    const size_t wordLength = std::strlen(absoluteWord);
    while (!in.AtEnd()) {
        int c = in.Get();
        progress.Update(in.pos);
        if (dialect == kHpgl && c == '"') {
            SkipQuoted(in);
        } else if (BeginsCommand(c)) {
            char word[3] = {char(c), 0, 0};
            if (wordLength > 1) {
                int d = in.Get();
                if (d > 0)
                    word[1] = char(d);
            }
            if (std::strcmp(word, penUpWord) == 0) {
                penState = 3;
                ParseCommand(in);
            } else if (std::strcmp(word, penDownWord) == 0) {
                penState = 4;
                ParseCommand(in);
            } else if (std::strcmp(word, absoluteWord) == 0) {
                coordinateMode = 1;
                ParseCommand(in);
            } else if (std::strcmp(word, relativeWord) == 0) {
                coordinateMode = 2;
                ParseCommand(in);
            } else if (std::strcmp(word, selectPenWord) == 0) {
                EndStroke();
                // The whole pen number is read, so that pens from 10 on do not leave digits
                // behind to be taken for coordinates.
                while (in.Peek() == ' ')
                    in.Get();
                long n = 0;
                while (in.Peek() >= '0' && in.Peek() <= '9') {
                    if (n < 1000000)
                        n = n * 10 + (in.Get() - '0');
                    else
                        in.Get();
                }
                penIndex = n < 1 ? 0 : int(n - 1);
                ParseCommand(in);
            } else if (dialect == kHpgl && std::strcmp(word, "PM") == 0) {
                PolygonMode(in);
            } else if (dialect == kHpgl && (std::strcmp(word, "FP") == 0 || std::strcmp(word, "EP") == 0)) {
                PaintPolygon(word[0] == 'F');
            } else if (dialect == kHpgl) {
                ScalingCommand(word, in);
            }
        } else if (dialect == kHpgl && (c == 'I' || c == 'D' || c == 'L' || c == 'B')) {
            // IN, IP, IR, DF, DT and the labels LB and BL; any other word gives its second letter
            // back to be looked at.
            char word[3] = {char(c), 0, 0};
            int d = in.Get();
            if (d > 0)
                word[1] = char(d);
            if (std::strcmp(word, "LB") == 0 || std::strcmp(word, "BL") == 0) {
                SkipLabel(in);
            } else if (std::strcmp(word, "DT") == 0) {
                // The character right behind DT ends labels from now on; none, ETX again.
                const int t = in.Peek();
                labelTerminator = t < 0 || t == ';' ? 3 : in.Get();
            } else if (!ScalingCommand(word, in) && d > 0) {
                in.PutBack();
            }
        }
        SkipToCommand(in);
    }

    progress.End();
    EndStroke();
    document->ApplyObjectOps(nullptr, 4);
    DropOversizedObjects(document);
    if (labels > 0 && document->GetMainFrame())
        document->GetMainFrame()->ShowMessageText(
            wxString::Format("The plot file's labels (text the plotter letters itself, %ld in all) were not "
                             "imported.\n\nText needs to be converted to lines first.",
                             labels),
            "Message");
    if (scaledBlind) {
        scalingNotice = "This plot file sets its drawing's size by the corners of the plotter's paper (HP-GL "
                        "scaling without IP), which the file does not give. It was opened with one plot unit as "
                        "0.025 mm, so its size may differ from what a plotter draws: check the size before "
                        "cutting.";
        if (document->GetMainFrame())
            document->GetMainFrame()->ShowMessageText(scalingNotice, "Message");
    }
    return true;
}

std::vector<double> cPltImport::ReadArguments(InputStream& in, size_t max)
{
    std::vector<double> out;
    for (;;) {
        while (in.Peek() == ' ' || in.Peek() == ',' || in.Peek() == '\r' || in.Peek() == '\n' ||
               in.Peek() == '\t')
            in.Get();
        int c = in.Peek();
        if (!(IsNumberStart(c) || c == '.'))
            return out;
        char buffer[kCoordinateBuffer] = {};
        size_t n = 0;
        while (IsNumberStart(in.Peek()) || in.Peek() == '.') {
            c = in.Get();
            if (n < sizeof buffer - 1)
                buffer[n++] = char(c);
        }
        if (out.size() < max)
            out.push_back(ParseNumber(buffer));
    }
}

bool cPltImport::ScalingCommand(const char* word, InputStream& in)
{
    const std::string w(word);
    if (w == "IN") {
        scaling = false;
        p1p2Known = false;
        labelTerminator = 3;
        penWidth = kDefaultPenWidth;
        penWidths.clear();
    } else if (w == "DF") {
        scaling = false;
        labelTerminator = 3;
    } else if (w == "PW") {
        std::vector<double> a = ReadArguments(in, 2);
        const double width = a.empty() ? kDefaultPenWidth : a[0];
        if (a.size() >= 2 && a[1] >= 1 && a[1] < 1e9) {
            penWidths[int32_t(a[1]) - 1] = width;
        } else if (a.size() < 2) {
            penWidth = width;
            penWidths.clear();
        }
    } else if (w == "IR") {
        // Corners as parts of the plotter's paper, whose size the file does not give.
        ReadArguments(in, 4);
        p1p2Known = false;
    } else if (w == "IP") {
        std::vector<double> a = ReadArguments(in, 4);
        for (double v : a)
            if (!std::isfinite(v))
                return true;
        if (a.empty()) {
            p1p2Known = false;
        } else if (a.size() == 2 || a.size() == 3) {
            // P2 keeps its place relative to P1.
            p2[0] += a[0] - p1[0];
            p2[1] += a[1] - p1[1];
            p1[0] = a[0];
            p1[1] = a[1];
        } else if (a.size() == 4) {
            p1[0] = a[0];
            p1[1] = a[1];
            p2[0] = a[2];
            p2[1] = a[3];
            p1p2Known = true;
        }
        // Plotters keep the two points apart by a plotter unit at least.
        for (int i = 0; i < 2; ++i)
            if (p2[i] == p1[i])
                p2[i] = p1[i] + 1;
    } else if (w == "SC") {
        std::vector<double> a = ReadArguments(in, 7);
        if (a.empty()) {
            scaling = false;
            return true;
        }
        for (double v : a)
            if (!std::isfinite(v))
                return true;
        // A plotter refuses a scale it cannot draw by, and keeps the one it had.
        if (a.size() < 4)
            return true;
        // The type is checked as read: a number past what an int holds is no type either.
        const double typeRead = a.size() >= 5 ? a[4] : 0;
        if (!(typeRead >= 0 && typeRead < 3))
            return true;
        const int type = int(typeRead);
        if (type == 2 ? (a[1] == 0 || a[3] == 0) : (a[1] == a[0] || a[3] == a[2]))
            return true;
        scaleType = type;
        for (int i = 0; i < 4; ++i)
            scaleArgs[i] = a[i];
        scaleArgs[4] = type == 1 && a.size() >= 7 ? a[5] : 50;
        scaleArgs[5] = type == 1 && a.size() >= 7 ? a[6] : 50;
        scaling = true;
    } else {
        return false;
    }
    return true;
}

void cPltImport::UserToPlotter(double* x, double* y, bool relative)
{
    double factor[2];
    double origin[2];
    if (scaleType == 2) {
        // Plotter units per user unit, the user's minimum at P1.
        factor[0] = scaleArgs[1];
        factor[1] = scaleArgs[3];
        origin[0] = p1[0] - scaleArgs[0] * factor[0];
        origin[1] = p1[1] - scaleArgs[2] * factor[1];
    } else {
        if (!p1p2Known) {
            scaledBlind = true;
            return;
        }
        const double span[2] = {p2[0] - p1[0], p2[1] - p1[1]};
        const double user[2] = {scaleArgs[1] - scaleArgs[0], scaleArgs[3] - scaleArgs[2]};
        double shift[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
            factor[i] = span[i] / user[i];
        if (scaleType == 1) {
            // One unit both ways, the smaller; the room left over on the other axis is shared out
            // by the left and bottom percentages.
            const double unit = std::min(std::fabs(factor[0]), std::fabs(factor[1]));
            for (int i = 0; i < 2; ++i) {
                factor[i] = std::copysign(unit, factor[i]);
                shift[i] = (span[i] - user[i] * factor[i]) * scaleArgs[4 + i] / 100.0;
            }
        }
        for (int i = 0; i < 2; ++i)
            origin[i] = p1[i] + shift[i] - scaleArgs[2 * i] * factor[i];
    }
    *x = relative ? *x * factor[0] : origin[0] + *x * factor[0];
    *y = relative ? *y * factor[1] : origin[1] + *y * factor[1];
}

void cPltImport::EndStroke()
{
    if (!pathOpen)
        return;
    uint64_t colour = PenColour(penIndex);
    PathObject* o = document->PathClose(colour, colour);
    pathOpen = false;
    // A stroke along a shape of its pen cuts nothing the shape does not.
    for (PathObject* same : repainted.Painted({o}, false))
        document->DeleteMainObject(same);
}

// "PM0" begins a polygon at the pen, "PM1" closes its ring and begins the next, "PM2" closes it and
// ends the polygon mode. A ring closed with the pen down has its closing edge; one closed with the
// pen up has none for EP to draw (libplot's open lines).
void cPltImport::PolygonMode(InputStream& in)
{
    while (in.Peek() == ' ')
        in.Get();
    int n = 0;
    if (in.Peek() >= '0' && in.Peek() <= '9')
        n = in.Get() - '0';
    if (n == 0) {
        EndStroke();
        penUpPending = false;
        polygonMode = true;
        polygonFilled = false;
        polygonEdged = false;
        polygonFill.clear();
        polygon.assign(1, PolygonRing{{{currentPoint[0], currentPoint[1]}}, false});
    } else if (polygonMode) {
        polygon.back().closedDown = penState == 4;
        polygon.push_back(PolygonRing{{{currentPoint[0], currentPoint[1]}}, false});
        if (n == 2) {
            polygonMode = false;
            // The next pen-down stroke starts where the pen stands.
            penUpPending = true;
            startPoint[0] = currentPoint[0];
            startPoint[1] = currentPoint[1];
        }
    }
}

// A pen move inside the polygon: down extends its ring, up begins the next ring there.
void cPltImport::PolygonMove(const float before[2], bool penDown)
{
    std::vector<std::pair<float, float>>& ring = polygon.back().points;
    if (penDown) {
        if (ring.empty())
            ring.push_back({before[0], before[1]});
        ring.push_back({currentPoint[0], currentPoint[1]});
    } else if (ring.size() <= 1) {
        ring.assign(1, {currentPoint[0], currentPoint[1]});
    } else {
        polygon.push_back(PolygonRing{{{currentPoint[0], currentPoint[1]}}, false});
    }
}

// FP fills the polygon: each ring is a shape, closed. EP draws its edges: each ring as the pen drew
// it, closed only where its closing edge was drawn. Each paints once however often it is given;
// the edges along the fill (or the fill inside edges drawn first) are the same cut.
void cPltImport::PaintPolygon(bool fill)
{
    bool& done = fill ? polygonFilled : polygonEdged;
    if (done || polygon.empty())
        return;
    EndStroke();
    done = true;
    const uint64_t colour = PenColour(penIndex);
    // Edges of no width right after the fill, in another pen, are the fill's own hairline, as the
    // plot library draws every fill: with the pen nearest the shape's colour, where the fill is a
    // shade of the pen it could mix it from. The shape is one object, in the edges' pen.
    if (!fill && polygonFilled && !polygonFill.empty() && polygonFillPen != penIndex && PenWidth(penIndex) == 0) {
        for (PathObject* o : polygonFill) {
            repainted.Forget(o);
            o->fillColour = colour;
            o->strokeColour = colour;
        }
        for (PathObject* same : repainted.Painted(polygonFill, true))
            document->DeleteMainObject(same);
        polygonFill.clear();
        return;
    }
    std::vector<PathObject*> made;
    for (const PolygonRing& r : polygon) {
        const auto& ring = r.points;
        if (ring.size() < 2)
            continue;
        document->PathMoveTo(ring[0].first, ring[0].second);
        for (size_t i = 1; i < ring.size(); ++i)
            document->PathLineTo(ring[i].first, ring[i].second);
        if ((fill || r.closedDown) && ring.back() != ring.front())
            document->PathLineTo(ring[0].first, ring[0].second);
        if (PathObject* o = document->PathClose(colour, colour))
            made.push_back(o);
    }
    for (PathObject* same : repainted.Painted(made, fill))
        document->DeleteMainObject(same);
    if (fill) {
        polygonFill = made;
        polygonFillPen = penIndex;
    }
}

double cPltImport::PenWidth(int index) const
{
    auto own = penWidths.find(index);
    return own != penWidths.end() ? own->second : penWidth;
}

void cPltImport::SkipQuoted(InputStream& in)
{
    while (!in.AtEnd())
        if (in.Get() == '"')
            return;
}

void cPltImport::SkipLabel(InputStream& in)
{
    ++labels;
    while (!in.AtEnd())
        if (in.Get() == labelTerminator)
            return;
}

void cPltImport::ClosePath() { EndStroke(); }

void cPltImport::ParseCommand(InputStream& in)
{
    if (BeginsCommand(in.Peek()))
        return;
    if (in.Peek() == ' ') {
        in.Get();
        if (!IsNumberStart(in.Peek())) {
            in.PutBack();
            return;
        }
    }
    do {
        if (!SeekNumber(in))
            return;
        if (BeginsCommand(in.Peek()))
            return;
        float x, y;
        if (scaling) {
            double ux, uy;
            ReadRawPoint(in, &ux, &uy);
            UserToPlotter(&ux, &uy, coordinateMode != 1);
            x = ToDocument(ux);
            y = ToDocument(uy);
        } else {
            ReadPoint(in, &x, &y);
        }
        float before[2] = {currentPoint[0], currentPoint[1]};
        if (coordinateMode == 1) {
            currentPoint[0] = x;
            currentPoint[1] = y;
        } else {
            currentPoint[0] += x;
            currentPoint[1] += y;
        }
        if (polygonMode) {
            PolygonMove(before, penState == 4);
        } else if (penState == 4) {
            if (penUpPending) {
                penUpPending = false;
                EndStroke();
                document->PathMoveTo(startPoint[0], startPoint[1]);
            } else if (!pathOpen) {
                // No stroke under way (start of the file, or a pen change with the pen down):
                // the stroke starts where the pen stands, never on an earlier object's ring.
                document->PathMoveTo(before[0], before[1]);
            }
            document->PathLineTo(currentPoint[0], currentPoint[1]);
            pathOpen = true;
        } else {
            penUpPending = true;
            startPoint[0] = currentPoint[0];
            startPoint[1] = currentPoint[1];
        }
        if (in.Peek() == '\r')
            in.Get();
        if (in.Peek() == '\n')
            in.Get();
    } while (in.Peek() == ' ' || (in.Peek() > 0 && in.Peek() == (unsigned char)separator[0]));
}

bool cPltImport::SeekNumber(InputStream& in)
{
    int c = in.Peek();
    if (IsNumberStart(c))
        return true;
    if (c < 0 || BeginsCommand(c) || IsWord(c, in.PeekSecond()) || c == (unsigned char)terminator[0])
        return false;
    while (!in.AtEnd()) {
        c = in.Get();
        if (IsNumberStart(c)) {
            in.PutBack();
            return true;
        }
        if (dialect == kHpgl && c == '"') {
            SkipQuoted(in);
            continue;
        }
        // A command written without a terminator ends at the next one: a label's text is never
        // taken for its numbers.
        if (BeginsCommand(c) || IsWord(c, in.Peek())) {
            in.PutBack();
            return false;
        }
    }
    in.PutBack();
    return false;
}

void cPltImport::ReadPoint(InputStream& in, float* x, float* y)
{
    double px, py;
    ReadRawPoint(in, &px, &py);
    *x = ToDocument(px);
    *y = ToDocument(py);
}

void cPltImport::ReadRawPoint(InputStream& in, double* x, double* y)
{
    // Characters beyond the buffer are consumed but not kept, so an endless digit string
    // neither overruns it nor throws the reader out of step.
    char buffer[kCoordinateBuffer];
    std::memset(buffer, 0, sizeof buffer);
    size_t n = 0;
    const int sep = (unsigned char)separator[0];
    const int term = (unsigned char)terminator[0];
    for (;;) {
        int c = in.Get();
        if (c < 0 || c == sep || c == ' ')
            break;
        if (c == '\r' || c == '\n')
            continue;
        if (n < sizeof buffer - 1)
            buffer[n++] = char(c);
    }
    *x = ParseNumber(buffer);

    std::memset(buffer, 0, sizeof buffer);
    n = 0;
    // HP-GL allows blanks after the comma ("100, 200"); without this the pair would end empty
    // and every later pair would be read one number off.
    while (in.Peek() == ' ' && term != ' ')
        in.Get();
    for (;;) {
        int c = in.Get();
        if (c < 0)
            break;
        if (c == sep || c == ' ' || c == term || BeginsCommand(c) || IsWord(c, in.Peek()) ||
            (c == '"' && dialect == kHpgl)) {
            in.PutBack();
            break;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (n < sizeof buffer - 1)
            buffer[n++] = char(c);
    }
    *y = ParseNumber(buffer);
}

bool cPltImport::MayBeginWord(int c) const
{
    return dialect == kHpgl && (c == 'I' || c == 'D' || c == 'L' || c == 'B');
}

bool cPltImport::IsWord(int c, int next) const
{
    if (dialect != kHpgl)
        return false;
    switch (c) {
    case 'I': return next == 'N' || next == 'P' || next == 'R';
    case 'D': return next == 'F' || next == 'T';
    case 'L': return next == 'B';
    case 'B': return next == 'L';
    default: return false;
    }
}

void cPltImport::SkipToCommand(InputStream& in)
{
    while (!in.AtEnd()) {
        if (BeginsCommand(in.Peek()) || MayBeginWord(in.Peek()))
            return;
        if (in.Get() == '"' && dialect == kHpgl)
            SkipQuoted(in);
    }
}
