/*
 * Turns the document's sizes, modes and locks into writes on the side panel's controls, and turns
 * typed lengths back into drawing sizes. A refresh runs four steps over one sink; later steps
 * overwrite enabled states set by earlier ones, so the last write to a control counts. The same
 * sequence, run into a sink that only collects texts, tells which text each field should hold. The
 * typing helpers below it return sizes or a refusal text and leave the document as it is.
 * Two-element sizes hold width at index 0 and height at index 1 throughout.
 */
#include "window/PanelModel.h"
#include "window/LengthText.h"
#include "window/TypedNumber.h"

#include <cmath>

namespace orvane {

namespace {
// A side of a measured or colour size that is 0 counts as 1 when it divides.
double NonZero(float v) { return v == 0.0f ? 1.0 : double(v); }
}  // namespace

// Both branches write the same controls, so switching the size mode leaves nothing behind from the
// other one. The button of the mode in use is enabled and the other disabled. RefreshPanelValues
// has to run afterwards, because a locked scale disables these buttons again.
void RefreshSizeFields(cDocument& doc, PanelSink& out)
{
    if (!doc.sizeIsColourSize) {
        const std::array<float, 2> drawing = doc.DrawingSize();
        out.Length(PANEL_HEIGHT, drawing[1]);
        out.Length(PANEL_WIDTH, drawing[0]);
        out.Label(PANEL_SIGNSIZE, 1);
        out.Label(PANEL_IMPORT, 4);
        out.Check(PANEL_ARTWORK_SIZE, true);
        out.Check(PANEL_COLOUR_SIZE, false);
        out.Enable(PANEL_ARTWORK_SIZE, true);
        out.Enable(PANEL_COLOUR_SIZE, false);
    } else {
        out.Length(PANEL_HEIGHT, doc.colourSize[1]);
        out.Length(PANEL_WIDTH, doc.colourSize[0]);
        out.Label(PANEL_SIGNSIZE, 2);
        out.Label(PANEL_IMPORT, 4);
        out.Enable(PANEL_ARTWORK_SIZE, false);
        out.Enable(PANEL_COLOUR_SIZE, true);
        out.Check(PANEL_COLOUR_SIZE, true);
        out.Check(PANEL_ARTWORK_SIZE, false);
    }
    // This button is off in both modes, and no step of the refresh enables it.
    out.Check(PANEL_UNUSED_SIZE, false);
    out.Enable(PANEL_UNUSED_SIZE, false);
}

// Writes the group's general state first and then the exceptions, so the order of the calls
// matters. With on false and scale mode off, the controls in the loop go grey, while the scale
// button and the lock stay usable as the way into scale mode.
void EnableMeasureGroup(cDocument& doc, bool on, PanelSink& out)
{
    for (int id : {PANEL_MEASURE_BOX, PANEL_METRIC, PANEL_MEASURED_HEIGHT, PANEL_MEASURED_WIDTH, PANEL_MEASURE_AXIS})
        out.Enable(id, on);
    out.Enable(PANEL_SCALE_MODE, true);
    out.Enable(PANEL_LOCK_SCALE, true);
    // In scale mode the two fields take percentages, so they are enabled whatever the caller
    // passed. The button back to measuring is enabled as well, which overrides the disabling
    // RefreshPanelValues does just before.
    if (ScaleMode(doc)) {
        out.Enable(PANEL_METRIC, false);
        out.Enable(PANEL_MEASURED_HEIGHT, true);
        out.Enable(PANEL_MEASURED_WIDTH, true);
        out.Enable(PANEL_MEASURE_MODE, true);
    }
}

// Not a pure display step: a locked scale also switches the document itself into scale mode. That
// must happen before the mode is tested further down, so that a locked document shows percentages
// in the same refresh.
void RefreshPanelValues(cDocument& doc, PanelSink& out)
{
    if (doc.GetLockedScale()) {
        out.Check(PANEL_LOCK_SCALE, true);
        ScaleMode(doc) = 1;
        // Takes back what RefreshSizeFields enabled, since a locked scale leaves no size to type.
        // Without the lock only the two fields are enabled here; the mode buttons keep the state
        // from that earlier step.
        for (int id : {PANEL_HEIGHT, PANEL_WIDTH, PANEL_ARTWORK_SIZE, PANEL_COLOUR_SIZE, PANEL_UNUSED_SIZE})
            out.Enable(id, false);
    } else {
        out.Check(PANEL_LOCK_SCALE, false);
        out.Enable(PANEL_HEIGHT, true);
        out.Enable(PANEL_WIDTH, true);
    }
    if (!ScaleMode(doc)) {
        out.Check(PANEL_MEASURE_MODE, true);
        out.Check(PANEL_SCALE_MODE, false);
        // While the drag flag is set the group shows another caption and is disabled, even if an
        // earlier measurement still has values to show.
        if (doc.GetDragFlag()) {
            out.Label(PANEL_METRIC, 132);
            EnableMeasureGroup(doc, false, out);
        } else {
            out.Label(PANEL_METRIC, 5);
            // One side different from 0 is enough: a measurement of 120 by 0, a level line, still
            // enables the group.
            EnableMeasureGroup(doc, doc.measuredSize[0] != 0.0f || doc.measuredSize[1] != 0.0f, out);
        }
        out.Length(PANEL_MEASURED_HEIGHT, doc.measuredSize[1]);
        out.Length(PANEL_MEASURED_WIDTH, doc.measuredSize[0]);
    } else {
        std::array<float, 2> s = doc.GetScalePercent();
        out.Enable(PANEL_MEASURE_MODE, false);
        out.Check(PANEL_SCALE_MODE, true);
        out.Check(PANEL_MEASURE_MODE, false);
        out.Label(PANEL_METRIC, 6);
        EnableMeasureGroup(doc, true, out);
        // Percentages go out through Text, not Length, because they must not be converted to the
        // display unit.
        out.Text(PANEL_MEASURED_HEIGHT, FormatFixed(s[1], doc.decimals));
        out.Text(PANEL_MEASURED_WIDTH, FormatFixed(s[0], doc.decimals));
    }
    out.Label(PANEL_JOG, 7);
}

void RefreshTileFields(cDocument& doc, const PanelFrameState& frame, PanelSink& out)
{
    // In offset mode the two tile fields show the media offset instead of the tile size.
    // MediaOffsetAxes puts it on the cutter's axes: with 30 along the feed and 10 across, the
    // width field shows 30 when rotated and 10 when not.
    if (FolieOffsetMode(doc)) {
        out.Label(PANEL_TILES, 9);
        const std::array<double, 2> xy = MediaOffsetAxes(frame.folieOffsetX, frame.folieOffsetY, frame.rotate90 != 0);
        out.Length(PANEL_TILE_HEIGHT, xy[1]);
        out.Length(PANEL_TILE_WIDTH, xy[0]);
        out.Label(PANEL_CREATE_TILES, 10);
        out.Check(PANEL_TILE_MODE, false);
        out.Check(PANEL_OFFSET_MODE, true);
    } else {
        out.Label(PANEL_TILES, 8);
        out.Length(PANEL_TILE_HEIGHT, doc.segmSize[1]);
        out.Length(PANEL_TILE_WIDTH, doc.segmSize[0]);
        out.Label(PANEL_CREATE_TILES, 10);
        out.Check(PANEL_TILE_MODE, true);
        out.Check(PANEL_OFFSET_MODE, false);
        // A locked tile size disables both fields and also the switch to offset mode; the lock
        // itself stays enabled below, so it can be released.
        bool on = !doc.lockedTilesize;
        for (int id : {PANEL_OFFSET_MODE, PANEL_TILE_HEIGHT, PANEL_TILE_WIDTH})
            out.Enable(id, on);
    }
    out.Enable(PANEL_LOCK_TILES, true);
    out.Enable(PANEL_CREATE_TILES, true);
    out.Check(PANEL_LOCK_TILES, doc.lockedTilesize != 0);
}

void ArrangeCutterBitmap(cDocument& doc, const PanelFrameState& frame, PanelSink& out)
{
    out.Label(PANEL_CUTTER, 11);
    out.Length(PANEL_ROLL_LENGTH, doc.rollSize[1]);
    out.Length(PANEL_ROLL_WIDTH, doc.rollSize[0]);
    out.Label(PANEL_READ_CUTTER, 12);
    out.Enable(PANEL_READ_CUTTER, frame.mediaSizeReadable != 0);
    out.Enable(PANEL_JOG, frame.jogAllowed != 0);
    // Rotation exchanges the two tips and the picture but not the values: the length field shows
    // rollSize[1] either way.
    if (frame.rotate90 == 1) {
        out.Tip(PANEL_ROLL_LENGTH, 237);
        out.Tip(PANEL_ROLL_WIDTH, 238);
        out.Picture(PANEL_CUTTER_PICTURE, "cutter90.png");
    } else {
        out.Tip(PANEL_ROLL_LENGTH, 238);
        out.Tip(PANEL_ROLL_WIDTH, 237);
        out.Picture(PANEL_CUTTER_PICTURE, "cutter0.png");
    }
}

namespace {

// Keeps the texts the refresh sequence writes into the length fields, nothing else.
class FieldTextSink : public PanelSink {
public:
    // Keeps references to both arguments, so the document and the map must outlive the sink.
    FieldTextSink(const cDocument& doc, std::map<int, wxString>& texts) : doc(doc), texts(texts) {}
    void Label(int, long) override {}
    void Length(int id, double mm) override { texts[id] = FormatLength(mm, doc.GetUnit(), doc.decimals); }
    // Needed for scale mode, where the measured fields arrive as finished percentage texts rather
    // than as lengths.
    void Text(int id, const wxString& text) override { texts[id] = text; }
    void Enable(int, bool) override {}
    void Check(int, bool) override {}
    void Tip(int, long) override {}
    void Picture(int, const wxString&) override {}

private:
    const cDocument& doc;
    std::map<int, wxString>& texts;
};

}  // namespace

bool IsPanelLengthField(int id)
{
    return PanelPartner(id) != 0;
}

// The 0 for no partner works because no control in the pair table has the id 0; IsPanelLengthField
// relies on that.
int PanelPartner(int id)
{
    for (const auto& pair : kPanelFieldPairs)
        if (id == pair[0] || id == pair[1])
            return id == pair[0] ? pair[1] : pair[0];
    return 0;
}

int NextPanelField(int id, bool backwards, const std::function<bool(int)>& takesTyping)
{
    // Reads the four pairs as one flat row of eight ids, so a step of one moves to the partner or
    // on into the next pair. From PANEL_WIDTH at position 1, with both measured fields disabled,
    // Tab passes positions 2 and 3 and stops at PANEL_TILE_HEIGHT, position 4.
    const int* first = &kPanelFieldPairs[0][0];
    const int count = int(sizeof(kPanelFieldPairs) / sizeof(int));
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (first[i] == id)
            at = i;
    if (at < 0)
        return 0;
    for (int i = at + (backwards ? -1 : 1); i >= 0 && i < count; i += backwards ? -1 : 1)
        if (takesTyping(first[i]))
            return first[i];
    return 0;
}

// Runs the real refresh instead of computing the texts separately, so both follow the same rules.
// It therefore also has the refresh's effect on the document: a locked scale switches scale mode
// on.
std::map<int, wxString> PanelFieldTexts(cDocument& doc, const PanelFrameState& frame)
{
    std::map<int, wxString> texts;
    FieldTextSink sink(doc, texts);
    RefreshPanelSequence(doc, frame, sink);
    return texts;
}

void RefreshPanelSequence(cDocument& doc, const PanelFrameState& frame, PanelSink& out)
{
    RefreshSizeFields(doc, out);
    RefreshPanelValues(doc, out);
    RefreshTileFields(doc, frame, out);
    ArrangeCutterBitmap(doc, frame, out);
}

// These tips depend on neither document nor frame, so they stand outside the refresh sequence.
void SetPanelTips(PanelSink& out)
{
    static const struct { int id; long text; } tips[] = {
        {PANEL_SIGNSIZE, 214}, {PANEL_IMPORT, 215}, {PANEL_HEIGHT, 216}, {PANEL_WIDTH, 217},
        {PANEL_ARTWORK_SIZE, 218}, {PANEL_COLOUR_SIZE, 219}, {PANEL_UNUSED_SIZE, 220}, {PANEL_METRIC, 221},
        {PANEL_JOG, 222}, {PANEL_MEASURED_HEIGHT, 223}, {PANEL_MEASURED_WIDTH, 224}, {PANEL_MEASURE_MODE, 225},
        {PANEL_SCALE_MODE, 226}, {PANEL_LOCK_SCALE, 227}, {PANEL_TILES, 228}, {PANEL_CREATE_TILES, 229},
        {PANEL_TILE_HEIGHT, 230}, {PANEL_TILE_WIDTH, 231}, {PANEL_TILE_MODE, 232}, {PANEL_OFFSET_MODE, 233},
        {PANEL_LOCK_TILES, 234}, {PANEL_CUTTER, 235}, {PANEL_READ_CUTTER, 236}, {PANEL_UNUSED_ROLL, 239},
        {PANEL_CUTTER_PICTURE, 204}, {PANEL_UNITS, 419},
    };
    for (const auto& t : tips)
        out.Tip(t.id, t.text);
}

// The aspect ratio is width over height: at a ratio of 2, a typed height of 100 gives a width of
// 200. In colour-size mode the colour size supplies the ratio, so 300 by 150 and a typed height of
// 50 give a width of 100.
double SizePartner(const cDocument& doc, bool heightTyped, double typed)
{
    if (!doc.sizeIsColourSize) {
        double a = doc.GetAspectRatio();
        return heightTyped ? typed * a : typed / a;
    }
    double cw = NonZero(doc.colourSize[0]), ch = NonZero(doc.colourSize[1]);
    return heightTyped ? typed * cw / ch : typed * ch / cw;
}

double MeasuredPartner(const cDocument& doc, bool heightTyped, double typed)
{
    double mx = NonZero(doc.measuredSize[0]), my = NonZero(doc.measuredSize[1]);
    return heightTyped ? typed * mx / my : typed * my / mx;
}

// Example in colour-size mode: a drawing 400 wide whose colour is 200 wide, typed as 100, becomes
// 200 wide.
std::array<double, 2> SizeAfterSizeFields(const cDocument& doc, double w, double h)
{
    if (!doc.sizeIsColourSize)
        return {w, h};
    // The colour size scales the drawing; a side without a colour extent keeps its size.
    return {doc.colourSize[0] != 0 ? doc.size[0] * (w / doc.colourSize[0]) : doc.size[0],
            doc.colourSize[1] != 0 ? doc.size[1] * (h / doc.colourSize[1]) : doc.size[1]};
}

// Scales the extent read from the file, in points of 1/72 inch, and not the present size, so
// entering the same percentage twice changes nothing more. An extent of 72 points at 50 percent
// gives 12.7 mm.
std::array<double, 2> SizeAfterPercent(const cDocument& doc, double percent)
{
    const double mmPerPoint = 25.4 / 72.0;
    return {(doc.fileRange[2] - doc.fileRange[0]) * mmPerPoint * percent / 100.0,
            (doc.fileRange[3] - doc.fileRange[1]) * mmPerPoint * percent / 100.0};
}

// Scales each side by typed over measured: 500 wide, measured as 50 and typed as 100, becomes
// 1000. A measured side of 0 counts as 0.1 here, not as 1 as in MeasuredPartner, which keeps the
// division finite.
std::array<double, 2> SizeAfterMeasure(const cDocument& doc, double mw, double mh)
{
    auto old = [](float v) { return v != 0.0f ? double(v) : 0.1; };
    return {doc.size[0] * mw / old(doc.measuredSize[0]), doc.size[1] * mh / old(doc.measuredSize[1])};
}

// The finite test has to be there because a NaN would pass both comparisons after it.
bool IsDrawingSize(const std::array<double, 2>& size)
{
    for (double s : size)
        if (!std::isfinite(s) || s < 0 || s > kMaxLengthMm)
            return false;
    return size[0] > 0 || size[1] > 0;
}

namespace {

wxString ShownLength(double mm, int unit, int decimals)
{
    return FormatLength(mm, unit, decimals) + " " + (unit == 2 ? "inch" : unit == 1 ? "cm" : "mm");
}

}  // namespace

// Writes *alongPast on every path, so the pointer must be valid. The feed direction is tested
// first; an offset past both limits is reported for the feed only.
wxString OffsetPastTheRoll(double along, double across, const float roll[2], bool rotate90, int unit, int decimals,
                           bool* alongPast, double fedAlong)
{
    const double length = rotate90 ? roll[0] : roll[1], width = rotate90 ? roll[1] : roll[0];
    auto shown = [&](double mm) { return ShownLength(mm, unit, decimals); };
    const double fed = std::max(0.0, fedAlong);
    // Never below 0, so an offset of 0 along the feed still fits when the feeds have used up the
    // roll. With 5000 mm of roll and 2000 mm fed, 3000 is accepted and 3001 is refused.
    const double left = std::max(0.0, length - fed);
    *alongPast = along > left;
    if (*alongPast && fed > 0)
        return wxString::Format("A media offset of %s along the feed lies past the roll's end: page feeds have used "
                                "%s of the roll, which is %s long, so %s is left from the cutter's origin. The media "
                                "offset stays as it was.",
                                shown(along), shown(fed), shown(length), shown(left));
    if (*alongPast)
        return wxString::Format("A media offset of %s along the feed lies past the roll's end: the roll is %s long. "
                                "The media offset stays as it was.",
                                shown(along), shown(length));
    if (across > width)
        return wxString::Format("A media offset of %s across lies past the roll's far edge: the roll is %s wide. "
                                "The media offset stays as it was.",
                                shown(across), shown(width));
    return wxString();
}

}  // namespace orvane
