// Shared pieces of the ".ov" reader and writer.
#pragma once
#include "document/Records.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ovfile {

constexpr int32_t kEndOfSlots = -1234;
constexpr size_t kNodeRecord = 72;
constexpr size_t kColourRecord = 24;
constexpr size_t kColourTableBytes = kColourRecord * 256;
// After the data block: the state the text lines give only roughly, or not at all, so that a
// drawing opened again cuts exactly as it was saved. Readers that do not know it stop before it.
constexpr char kExactStateTag[4] = {'O', 'V', 'T', 'S'};
// Its bytes before the tile sizes of the slot blocks: four doubles, six floats and their count.
constexpr uint32_t kExactStateFixed = 4 * 8 + 6 * 4 + 4;
// After the exact state: the kind bit the data block clears from the colour words (bit 27, "no
// fill" and "no stroke"), two bits for each object of the artwork list in its order (fill, then
// stroke), so that outlines open again as the outlines they were.
constexpr char kNoFillTag[4] = {'O', 'V', 'N', 'F'};
constexpr uint64_t kNoFillBit = uint64_t(1) << 27;
// After the exact state: how the tiles lie on the media ("Rotate90" when the drawing was saved, so
// that a program set the other way turns them), and the tiles remembered for colours without a key
// of their own (they are not written as slot blocks, whose key would name another combination).
constexpr char kMediaStateTag[4] = {'O', 'V', 'T', 'M'};
// "Rotate90" unknown: the tiles open as saved.
constexpr uint32_t kRotationUnknown = 0xFFFFFFFFu;
// After the exact state: the overlap (mm, x and y) the tiles were laid out with, so that a program
// set to another overlap lays them out anew for the one it cuts with.
constexpr char kOverlapTag[4] = {'O', 'V', 'T', 'O'};
// The first two lines of every drawing file this program writes: they tell its files from other
// programs' EPS files that carry the same ending.
constexpr char kHead[] = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: Adobe Illustrator(TM) 7.0 Exported from Orvane.\r\n";
// Bytes from `number` to the node count of an object entry.
constexpr size_t EntryRest(int version) { return version >= 7 ? 62 : 54; }

// Formats with "." as decimal separator whatever the process locale.
int FormatC(char* buf, size_t size, const char* format, va_list args);
// C, M, Y, K of a colour word as the EPS part writes them.
void CmykOf(uint64_t word, float out[4]);

// Little-endian writer that remembers the first failed write.
struct Writer {
    explicit Writer(FILE* f) : file(f) {}
    void Bytes(const void* p, size_t n);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void F32(float f);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    FILE* file = nullptr;
    bool ok = true;
};

void WriteEpsHeader(Writer& w, const float range[4]);
void WriteEpsTrailer(Writer& w, bool marker);
void WriteObjectOperators(Writer& w, const PathObject* o, bool standalone);
void WriteObjectList(Writer& w, const PathObject* first);

}
