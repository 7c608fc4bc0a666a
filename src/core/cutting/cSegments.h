// The tile table: the panels a large job is split into.
#pragma once
#include <cstdint>

class cDocument;

// Tile flag bits.
enum : int32_t {
    TILE_NOT_CUT = 0x1,
    TILE_DONE = 0x2,
    TILE_IN_STEPS = 0x4,
    TILE_NOT_CUT2 = 0x8,
    TILE_KEEP = 0x100,
};

class cSegments {
public:
    explicit cSegments(cDocument* doc);
    ~cSegments();
    void SetOverlap(float x, float y) { overlap[0] = x; overlap[1] = y; }
    int AllocBuffers();
    void FreeBuffers();
    int64_t GetTileCount() const { return tileCount; }
    void SetTileCount(int64_t n) { tileCount = n; }
    float (*GetTileRects())[4] { return rects; }
    int32_t* GetTileFlags() { return flags; }
    void SetRangeOrigin(float x, float y) { rangeOrigin[0] = x; rangeOrigin[1] = y; }
    void SetRangeEnd(float x, float y) { SetRangeOrigin(x, y); }
    void ComputeTiles(int mode);
    int SnapshotTiles();
    void RestoreTiles();
    void TilesExtent(float out[4]) const;
    void RefreshTiles();
    int RedrawTiles();

    cDocument* doc;
    int64_t tileCount = 1;
    float overlap[2] = {0, 0};
    float rangeOrigin[2] = {0, 0};
    float (*rects)[4] = nullptr;
    int32_t* flags = nullptr;
    float (*backupRects)[4] = nullptr;
    int32_t* backupFlags = nullptr;
    int64_t backupCount = 0;
    bool backupTaken = false;
};
