// Small helpers of the core tests: drawings built through the document's path builder.
#pragma once
#include "document/cDocument.h"

#include <initializer_list>
#include <vector>

namespace shapes {

// kind decides how much of p is read: a Line takes its end point from p[0] and p[1], a Curve two
// control points and then the end point from all six.
struct Step {
    enum Kind { Line, Curve } kind;
    float p[6];
};
inline Step L(float x, float y) { return {Step::Line, {x, y, 0, 0, 0, 0}}; }
inline Step C(float x1, float y1, float x2, float y2, float x3, float y3) { return {Step::Curve, {x1, y1, x2, y2, x3, y3}}; }

const uint64_t kBlack = MakeColourWord(0, 0, 0, COLOUR_GIVEN);

// Starts the main list the way importers do.
inline void StartList(cDocument& doc)
{
    doc.ResetCurrentObject();
    doc.NewObject();
    // NewObject has to come first, as the current object is what becomes the head of the main
    // list.
    doc.SetObjects(doc.GetCurrentObject());
}

// Adds one path to the list being built and returns its object.
inline PathObject* Path(cDocument& doc, float x0, float y0, std::initializer_list<Step> steps,
                        uint64_t fill = kBlack, uint64_t stroke = kBlack)
{
    // Fetched before any path call, so the caller gets the object the path was begun on even if
    // closing it makes another one current.
    PathObject* o = doc.GetCurrentObject();
    doc.PathMoveTo(x0, y0);
    for (const Step& s : steps) {
        if (s.kind == Step::Line)
            doc.PathLineTo(s.p[0], s.p[1]);
        else
            doc.PathCurveTo(s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5]);
    }
    doc.PathClose(fill, stroke);
    return o;
}

inline PathObject* Rect(cDocument& doc, float x0, float y0, float x1, float y1, uint64_t fill = kBlack,
                        uint64_t stroke = kBlack)
{
    return Path(doc, x0, y0, {L(x1, y0), L(x1, y1), L(x0, y1), L(x0, y0)}, fill, stroke);
}

inline std::vector<PathObject*> List(PathObject* head)
{
    std::vector<PathObject*> v;
    for (PathObject* o = head; o; o = o->nextObject)
        v.push_back(o);
    return v;
}

inline std::vector<PathNode*> Ring(const PathObject* o)
{
    std::vector<PathNode*> v;
    PathNode* n = o ? o->firstNode : nullptr;
    if (!n)
        return v;
    // The first node is stored before the test, because meeting it again ends the walk; a null
    // next or 100000 nodes end it too.
    do {
        v.push_back(n);
        n = n->next;
    } while (n && n != o->firstNode && v.size() < 100000);
    return v;
}

} // namespace shapes
