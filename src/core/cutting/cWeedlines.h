// Weed-line tool state and builder.
#pragma once
#include "cutting/cObjectList.h"
#include <cstdint>

class cDocument;

class cWeedlines {
public:
    explicit cWeedlines(cDocument* doc);
    ~cWeedlines();
    uint8_t GetPathCloseMode() const { return pathCloseMode; }
    void SetPathCloseMode(uint8_t m) { pathCloseMode = m; }
    // Builds the weed lines of one straight line through (x, y) across the artwork.
    int BuildWeedLines(int selector, double x, double y, double xd);

    cDocument* doc;
    uint8_t modeFlags[4] = {0, 0, 0, 0};
    uint8_t pathCloseMode = 0;
    cObjectList list;
};
