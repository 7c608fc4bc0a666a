// What every drawing reader leaves, whatever the file held: finite boxes within what a cutter
// takes. A fuzz target aborts otherwise, so that the input is kept.
#pragma once
#include "document/cDocument.h"
#include "import/ImportSupport.h"

#include <cmath>
#include <cstdlib>

inline void CheckDrawing(const cDocument& doc)
{
    for (PathObject* o = doc.GetObjects(); o; o = o->nextObject) {
        if (!o->firstNode)
            continue;
        for (float b : o->bbox)
            if (!std::isfinite(b))
                std::abort();
        if (double(o->bbox[2]) - o->bbox[0] > kMaxDrawingSpan || double(o->bbox[3]) - o->bbox[1] > kMaxDrawingSpan)
            std::abort();
    }
}
