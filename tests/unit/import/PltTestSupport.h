// What the plot-file and contour readers left in a document, as plain values for comparison.
#pragma once

#include "cFakeFrame.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace plttest {

struct Point {
    float x, y;
};

struct Drawn {
    std::vector<Point> points;   // start point, then the end of every drawn segment
    std::vector<bool> straight;  // per drawn segment
    uint64_t fill = 0, stroke = 0;
    bool open = false;
};

// The objects of the main list that have nodes, in list order. An open path's closing node was
// added by the path builder, not drawn, so it is left out.
inline std::vector<Drawn> Objects(const cDocument& doc)
{
    std::vector<Drawn> out;
    for (PathObject* o = doc.GetObjects(); o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        std::vector<PathNode*> ring;
        PathNode* n = o->firstNode;
        do {
            ring.push_back(n);
            n = n->next;
        } while (n && n != o->firstNode && ring.size() < 1000000);
        Drawn d;
        d.fill = o->fillColour;
        d.stroke = o->strokeColour;
        d.open = ColourKind(o->fillColour) == COLOUR_NO_FILL;
        size_t drawn = d.open ? ring.size() - 1 : ring.size();
        d.points.push_back({ring.back()->end[0], ring.back()->end[1]});
        for (size_t i = 0; i < drawn; ++i) {
            d.points.push_back({ring[i]->end[0], ring[i]->end[1]});
            d.straight.push_back((ring[i]->flags & NODE_STRAIGHT) != 0);
        }
        out.push_back(d);
    }
    return out;
}

// Plot units at 40 per millimetre in points.
inline float Pt(double plotUnits) { return float(plotUnits / 40.0 / (25.4 / 72.0)); }

inline std::string Describe(const std::vector<Drawn>& objs)
{
    std::string s;
    for (const Drawn& d : objs) {
        s += d.open ? "open[" : "closed[";
        for (const Point& p : d.points)
            s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        char colour[32];
        std::snprintf(colour, sizeof colour, "] stroke %08llx\n", (unsigned long long)d.stroke);
        s += colour;
    }
    return s;
}

struct FailedRead {
    const char* name;
    wxString path;
    bool message;  // the user is told, naming the file
};

// A fresh document with a frame is filled by reading `good`; each failing read must then leave
// that drawing as it was. `read` runs one reader of its own on the document.
inline void ExpectFailedReadsLeaveTheDrawing(const std::function<bool(cDocument&, const wxString&)>& read,
                                             const wxString& good, const std::vector<FailedRead>& cases)
{
    for (const FailedRead& c : cases) {
        cDocument doc;
        cFakeFrame frame;
        doc.SetMainFrame(&frame);
        ASSERT_TRUE(read(doc, good));
        PathObject* before = doc.GetObjects();
        std::string drawing = Describe(Objects(doc));
        ASSERT_FALSE(drawing.empty());

        EXPECT_FALSE(read(doc, c.path)) << c.name;
        EXPECT_EQ(doc.GetObjects(), before) << c.name;
        EXPECT_EQ(Describe(Objects(doc)), drawing) << c.name;
        ASSERT_EQ(frame.messages.size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_NE(frame.messages[0].find(c.path.ToStdString()), std::string::npos) << frame.messages[0];
        }
        doc.SetMainFrame(nullptr);
    }
}

struct SpanCase {
    const char* name;
    std::string input;
    size_t objects;          // what is left to cut
    const char* message;     // the start of what the user is told; null: nothing is said
};

// No cutter takes more than 100 m: objects beyond are left out, a drawing spread wider is
// refused, and either is said. `read` imports the bytes into the document.
inline void ExpectNothingBeyondAHundredMetres(const std::function<void(cDocument&, const std::string&)>& read,
                                              const std::vector<SpanCase>& cases)
{
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        cDocument doc;
        cFakeFrame frame;
        doc.SetMainFrame(&frame);
        read(doc, c.input);
        EXPECT_EQ(Objects(doc).size(), c.objects) << Describe(Objects(doc));
        if (c.message) {
            ASSERT_EQ(frame.messages.size(), 1u);
            EXPECT_EQ(frame.messages[0].rfind(c.message, 0), 0u) << frame.messages[0];
        } else {
            EXPECT_TRUE(frame.messages.empty());
        }
        float left = 1e30f, right = -1e30f;
        for (const Drawn& d : Objects(doc)) {
            for (const Point& p : d.points) {
                left = std::min(left, p.x);
                right = std::max(right, p.x);
            }
        }
        if (c.objects > 0) {
            EXPECT_LE((right - left) * 25.4 / 72.0, 100000.0);
        }
        doc.SetMainFrame(nullptr);
    }
}

} // namespace plttest
