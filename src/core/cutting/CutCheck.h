// Reads a cut job back against its drawing: every move and cut the cutter received, taken back
// from the steps sent into the document units of the tile entry that sent it, and the drawing's
// outlines checked against those cuts. Used by the inspect tool and the tests.
#pragma once
#include "cutting/cCut.h"
#include "cutting/cPreviewSink.h"

#include <vector>

struct PathObject;
class cDocument;

namespace cutcheck {

struct Pt {
    double x, y;
};
struct Line {
    Pt a, b;
};

// Hand it to cCut::outputTap; `next` still receives every move and cut as they were sent.
class cCutReader : public cPreviewSink {
public:
    explicit cCutReader(const cCut& cut, cPreviewSink* next = nullptr) : cut(cut), next(next) {}
    void AddMove(double x, double y) override;
    void AddCut(double x, double y) override;
    std::vector<Line> lines;     // the cuts, document units
    // Moves and cuts that took the knife below the cutter's origin on either axis (steps sent,
    // since the job's start or the last new origin).
    long belowOrigin = 0;

private:
    Pt Here() const;
    void CountBelowOrigin();
    const cCut& cut;
    cPreviewSink* next;
    Pt at{0, 0};
};

struct OutlineCheck {
    long points = 0, uncut = 0, pieces = 0;
    double widestPiece = 0;     // mm
    Pt firstUncut{0, 0};        // mm from the drawing's zero
    long leadIns = 0, leadInsInside = 0, leadInsIntoTop = 0, leadInsInOther = 0, openLeadInsIntoFill = 0,
         leadInsClipped = 0;
};

// Every point of every cut outline (its flattened points and points at most 0.25 mm apart between
// them) lies within 0.05 mm of a line the cutter cut. With the perfect cut, of the lead-ins:
//   inside        those that run inside their own path or inside the filled shape the path belongs
//                 to (a compound path, even-odd, as the work area fills it) more than 0.05 mm from
//                 its outlines (an open path has no inside of its own), or, laid along the path's
//                 own outline, leave it;
//   into top      of those, the ones that come up into their path's highest node;
//   in other      those that run in, through or within 0.05 mm of any other shape the job cuts,
//                 of any colour (the shape's fill, or its outline);
//   open into fill  lead-ins of open paths in or through a filled shape;
//   clipped       those not cut whole within the rectangle their entry cuts.
// The last 0.05 mm of a lead-in, where its path begins, is left out.
OutlineCheck CheckOutlines(cDocument& doc, const std::vector<Line>& cuts,
                           const std::vector<cCut::LeadInRecord>& leadIns);

} // namespace cutcheck
