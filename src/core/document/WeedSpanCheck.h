// The test the cut job applies to each object with the weed lines built through its middle.
#pragma once
#include "document/Records.h"

#include <vector>

class cDocument;

namespace orvane {
// One weed line as the test sees it: its start and its end.
struct Span {
    float start[2];
    float end[2];
};
// The spans of a list of built lines.
std::vector<Span> SpansOf(const PathObject* lines);
// Gives o flag 0x20 for each span that starts on its outline and ends on it (probed upward)
// while no other span touches it; stops at the first span that counts and has such a
// neighbour. True when o carries the flag afterwards.
bool MarkObjectBySpans(const cDocument& doc, PathObject* o, const std::vector<Span>& spans);
bool MarkObjectBySpans(const cDocument& doc, PathObject* o, const PathObject* spans);
}
