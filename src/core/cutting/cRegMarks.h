// Registration marks: size, placement and colour membership.
#pragma once
#include "cutting/cObjectList.h"

class cDocument;

class cRegMarks {
public:
    explicit cRegMarks(cDocument* doc);
    ~cRegMarks();
    void FreeMarkList();
    void SetMarkSize(double s) { markSize = s; halfSize = s / 2.0; }
    double GetMarkSize() const { return markSize; }
    // True when the mark is switched off for the current colour combination.
    bool InActiveColor(const PathObject* mark) const;
    // Switches a mark off (on=false) or on for the colour combination of the given key.
    static void SetActiveForKey(PathObject* mark, uint64_t key, bool on);
    void ResetTracking();
    void PlaceCornerMarks(double scale);

    cDocument* doc;
    double markSize = 10.0;
    double halfSize = 5.0;
    double tracking[4] = {0, 0, 0, 0};
    cObjectList* list = nullptr;
};
