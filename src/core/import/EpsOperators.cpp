// The operator tables of the PostScript importer, one per producer dialect. Rows are matched
// exactly, with case; the first matching row counts. Operation 64 ends the path unpainted
// (Illustrator's "N" and "n", cairo's "n").
#include "import/cEpsImport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Each macro opens and closes in the middle of a row: the braces around its use, as in
// {BEGIN_BLOCKS_AI}, complete the first and the last row. A marker added here reaches both tables
// that use the macro.
#define BEGIN_BLOCKS_AI "%%BeginBinary:", 44}, {"%AI5_BeginRaster", 44}, {"%AI9_PrivateDataBegin", 44}, \
    {"%AI11_BeginTextDocument", 44}, {"%%BeginProlog", 44}, {"%%BeginResource:", 44}, {"%%BeginSetup", 44}, \
    {"%%BeginPageSetup", 44}, {"%BeginPhotoshop:", 44}, {"%%BeginICCProfile:", 44
#define END_BLOCKS_AI "%%EndBinary", 45}, {"%AI5_EndRaster", 45}, {"%AI9_PrivateDataEnd", 45}, \
    {"%AI11_EndTextDocument", 45}, {"%%EndProlog", 45}, {"%%EndResource", 45}, {"%%EndSetup", 45}, \
    {"%%EndPageSetup", 45}, {"%EndPhotoshop", 45}, {"%%EndICCProfile", 45

// Here case and row order decide the result: "V" gives 11 but "v" gives 42, and "a" gives 16
// because its concat row comes before its 15 row. Moving rows that share a name can change what a
// file draws.
const EpsOperator kDefaultTable[] = {
    {"%%Trailer", 2}, {"Trailer", 2}, {"%%EOF", 2}, {"EOF", 2}, {"EMC", 2}, {"_E", 2}, {"showpage", 2},
    {"dup", 4}, {"div", 5},
    {"@b", 6}, {"b", 6}, {"B", 6}, {"eF", 6}, {"F", 6}, {"fill", 6}, {"f", 6}, {"er", 6}, {"ef", 6},
    {"f*", 6}, {"h", 6}, {"FL", 6}, {"pc", 6},
    {"c", 7}, {"C", 7}, {"curveto", 7}, {"wCto", 7}, {"bz", 7}, {"CT", 7}, {"ct", 7}, {"cv", 7},
    {"l", 8}, {"L", 8}, {"lineto", 8}, {"wLto", 8}, {"LT", 8}, {"lt", 8}, {"ln", 8}, {"li", 8},
    {"m", 9}, {"mt", 9}, {"moveto", 9}, {"wMto", 9}, {"MT", 9}, {"mo", 9},
    {"Y", 10}, {"y", 10}, {"V", 11},
    {"T", 12}, {"/ocmtx", 12}, {"/wDocm", 12},
    {"scale", 13}, {"wTl", 14}, {"an", 15},
    {"@tm", 16}, {"a", 16}, {"r", 16}, {"TM", 16}, {"concat", 16}, {"e", 16},
    {"/cmtx", 17}, {"wRes", 17}, {"wStm", 17},
    {"Paintp", 18}, {"eofill", 18}, {"stroke", 18}, {"wPaintp", 18},
    {"_b", 19}, {"N", 64}, {"n", 64}, {"@", 19}, {"S", 19}, {"s", 19}, {"ps", 19},
    {"closepath", 20}, {"wCp", 20},
    {"@G", 21}, {"u", 21}, {"U", 22}, {"X", 23},
    {"K", 24}, {"set_outline_color", 24}, {"x", 25},
    {"k", 26}, {"wCMYK", 26}, {"set_fill_color", 26},
    {"setrgbcolor", 27}, {"rC", 27}, {"rgb", 27}, {"rg", 27}, {"sc", 27}, {"wSrgb", 27}, {"RGB", 27},
    {"a", 15},                        // shadowed by the concat row above
    {"gsave", 28}, {"SM", 28}, {"grestore", 29}, {"RM", 29},
    {"G", 30}, {"g", 31}, {"gC", 31}, {"setgray", 31},
    {"Xx", 32}, {"XX", 33}, {"Xa", 34}, {"pf", 34}, {"XA", 35}, {"(N)", 36}, {"d", 37}, {"clp", 38},
    {"Xk", 39}, {"XK", 40}, {"cC", 41}, {"cmyk", 41}, {"v", 42}, {"translate", 43},
    {"mt", 9},
    {BEGIN_BLOCKS_AI}, {END_BLOCKS_AI},
    {"*u", 49}, {"*U", 50},
    {"endofdata", -1},
};

// The numbers belong to the pair of dialect and name, so rows can't be copied between tables
// blindly: "ct" is 16 here and 7 in the default table, "closepath" is 52 here and 20 there.
// Several block markers are also listed without their percent signs, because matching is exact and
// a bare "BeginProlog" would otherwise find nothing.
const EpsOperator kEpsTable[] = {
    {"%%Trailer", 2}, {"%%EOF", 2}, {"EOF", 2}, {"EMC", 2}, {"_E", 2},
    {"b", 6}, {"f", 6}, {"F", 6}, {"ef", 6}, {"er", 6}, {"fill", 6}, {"eofill", 6}, {"wCp", 6},
    {"wPaintp", 6}, {"wFillp", 6},
    {"bz", 7}, {"c", 7}, {"C", 7}, {"cv", 7}, {"curveto", 7}, {"wCto", 7},
    {"l", 8}, {"L", 8}, {"li", 8}, {"lt", 8}, {"ln", 8}, {"lineto", 8}, {"wLto", 8},
    {"m", 9}, {"mo", 9}, {"mt", 9}, {"moveto", 9}, {"wMto", 9},
    {"y", 10}, {"Y", 10}, {"v", 11}, {"V", 11},
    {"T", 12}, {"wDocm", 12}, {"scale", 13},
    {"ct", 16}, {"concat", 16}, {"@tm", 16}, {"e", 16}, {"a", 16},
    {"wRes", 17}, {"wStm", 17},
    {"s", 19}, {"S", 19}, {"stroke", 19}, {"N", 64}, {"n", 64},
    {"u", 21}, {"U", 22},
    {"K", 24}, {"set_outline_color", 24}, {"x", 25},
    {"k", 26}, {"create_cmyk_color", 26}, {"cmyk", 26}, {"setcolor", 26}, {"set_fill_color", 26},
    {"wCMYK", 26},
    {"create_rgb_color", 27}, {"rC", 27}, {"sc", 27}, {"setrgbcolor", 27}, {"wSrgb", 27},
    {"gs", 28}, {"gsave", 28}, {"wGs", 28}, {"gr", 29}, {"grestore", 29}, {"wGr", 29},
    {"wSg", 31}, {"Xx", 32}, {"XX", 33}, {"(N)", 36}, {"clp", 38},
    {"translate", 43}, {"wTl", 43},
    {BEGIN_BLOCKS_AI},
    {"AI5_BeginRaster", 44}, {"AI9_PrivateDataBegin", 44}, {"AI11_BeginTextDocument", 44},
    {"BeginProlog", 44}, {"BeginResource:", 44}, {"BeginSetup", 44}, {"BeginPageSetup", 44},
    {"BeginBinary:", 44},
    {END_BLOCKS_AI},
    {"AI5_EndRaster", 45}, {"AI9_PrivateDataEnd", 45}, {"AI11_EndTextDocument", 45},
    {"EndProlog", 45}, {"EndResource", 45}, {"EndSetup", 45}, {"EndPageSetup", 45},
    {"EndBinary", 45},
    {"*u", 49}, {"*U", 50}, {"closepath", 52},
    {"endofdata", -1},
};

// Only the Photoshop and ICC profile markers count as blocks here; "%%BeginProlog" finds no row
// and gives 0.
const EpsOperator kPsTable[] = {
    {"%%Trailer", 2}, {"%%EOF", 2}, {"EOF", 2}, {"end", 2},
    {"cp", 6}, {"f", 6}, {"F", 6}, {"c", 7}, {"C", 7}, {"l", 8}, {"L", 8}, {"m", 9}, {"M", 9},
    {"eofill", 18}, {"s", 19}, {"S", 19}, {"N", 64}, {"n", 64},
    {"u", 21}, {"U", 22}, {"X", 23}, {"K", 24}, {"x", 25}, {"k", 26}, {"setrgbcolor", 27},
    {"gs", 28}, {"gr", 29}, {"G", 30}, {"g", 31}, {"Xx", 32}, {"XX", 33}, {"Xa", 34}, {"XA", 35},
    {"Xk", 39}, {"XK", 40},
    {"%BeginPhotoshop:", 44}, {"%%BeginICCProfile:", 44}, {"%EndPhotoshop", 45}, {"%%EndICCProfile", 45},
    {"*u", 49}, {"*U", 50},
    {"endofdata", -1},
};

const EpsOperator kInkscapeTable[] = {
    {"%%Trailer", 2}, {"%%EOF", 2}, {"EOF", 2}, {"fill", 6}, {"eofill", 6}, {"curveto", 7},
    {"lineto", 8}, {"moveto", 9}, {"scale", 13}, {"concat", 16}, {"stroke", 19},
    {"setrgbcolor", 27}, {"gsave", 28}, {"grestore", 29}, {"translate", 43}, {"re", 48},
    {"endofdata", -1},
};

// The short path operators have numbers of their own: "m", "l" and "c" give 53, 54 and 55, where
// the other tables that list them use 9, 8 and 7. "image" and "~>" share 44 and 45 with the block
// markers of the other tables.
const EpsOperator kCairoTable[] = {
    {"%%Trailer", 2}, {"%%EOF", 2}, {"EOF", 2}, {"scale", 13}, {"d", 37}, {"rectclip", 38}, {"W", 38},
    {"W*", 38}, {"translate", 43}, {"image", 44}, {"~>", 45}, {"q", 46}, {"Q", 47}, {"m", 53}, {"l", 54},
    {"c", 55}, {"re", 56}, {"cm", 57}, {"g", 58}, {"rg", 59}, {"f*", 60}, {"f", 60}, {"S", 61},
    {"h", 62}, {"n", 64},
    {"endofdata", -1},
};

// "sc" is 13 here, the same as "scale", while the default and EPS tables give it 27.
const EpsOperator kAutoCadTable[] = {
    {"%%Trailer", 2}, {"Trailer", 2}, {"%%EOF", 2}, {"EOF", 2}, {"dup", 4}, {"div", 5},
    {"cp", 6}, {"fi", 6}, {"l", 8}, {"m", 9}, {"scale", 13}, {"sc", 13}, {"a", 15}, {"an", 15},
    {"concat", 16}, {"co", 16}, {"s", 19}, {"ACADColor", 27}, {"gs", 28}, {"gr", 29}, {"cl", 38},
    {"translate", 43}, {"tr", 43},
    {"endofdata", -1},
};

#undef BEGIN_BLOCKS_AI
#undef END_BLOCKS_AI

// A dialect's names, found by their bytes: open addressing over tables at most a quarter full,
// so a token costs its hash and one comparison. Names of up to eight characters (nearly every
// operator) are held as one number made of their bytes; a token longer than every name is no
// name and is not read to its end (image data comes as long tokens).
class NameMap {
public:
    // Walks the table twice, first to size the slots and then to fill them. The table must end
    // with the -1 row, which stops both walks and is itself never stored. It must also outlive the
    // map, since long slots keep pointers to its names.
    explicit NameMap(const EpsOperator* table)
    {
        std::size_t rows = 0;
        for (const EpsOperator* row = table; row->operation != -1; ++row)
            ++rows;
        // The size stays a power of two so that masking can replace a division, and at least four
        // times the row count so that each probe meets a free slot and ends. The 16 Inkscape rows,
        // for example, need 64 slots and give a mask of 63.
        std::size_t size = 16;
        while (size < 4 * rows)
            size *= 2;
        shortSlots.resize(size);
        longSlots.resize(size);
        mask = size - 1;
        for (const EpsOperator* row = table; row->operation != -1; ++row) {
            const std::size_t length = std::strlen(row->name);
            longest = std::max(longest, length);
            if (length <= 8) {
                const uint64_t key = ShortKey(row->name, length);
                // Start at the hashed slot and step forward, wrapping at the end, until a free
                // slot or the same name turns up. The lookups must probe in the same way, or
                // stored names would be missed.
                for (std::size_t i = ShortHash(key) & mask;; i = (i + 1) & mask) {
                    ShortSlot& s = shortSlots[i];
                    if (!s.operation) {
                        s = {key, row->operation};
                        break;
                    }
                    if (s.key == key)
                        break;       // the first row of a name counts
                }
                continue;
            }
            for (std::size_t i = Hash(row->name, length) & mask;; i = (i + 1) & mask) {
                Slot& s = longSlots[i];
                if (!s.name) {
                    s = {row->name, length, row->operation};
                    break;
                }
                if (s.length == length && std::memcmp(s.name, row->name, length) == 0)
                    break;
            }
        }
    }

    // The operation of the name, 0 for none.
    int64_t Find(const char* name) const
    {
        // Builds the key while measuring the name, so a short token is read once. The result must
        // match ShortKey byte for byte.
        uint64_t key = 0;
        std::size_t length = 0;
        for (; name[length]; ++length) {
            // A ninth byte exists, so the name can't fit the key. Leaving here also keeps the
            // shift below 64 bits, beyond which it would be undefined.
            if (length == 8)
                return FindLong(name);
            key |= uint64_t(static_cast<unsigned char>(name[length])) << (8 * length);
        }
        if (length == 0)
            return 0;
        // One return serves both endings: a free slot holds operation 0, which is also the answer
        // for an unknown name.
        for (std::size_t i = ShortHash(key) & mask;; i = (i + 1) & mask) {
            const ShortSlot& s = shortSlots[i];
            if (!s.operation || s.key == key)
                return s.operation;
        }
    }

private:
    struct ShortSlot {
        uint64_t key = 0;            // the name's bytes, first in the lowest; no name is empty
        int64_t operation = 0;       // 0: a free slot (no row has operation 0)
    };
    // A name of nine characters or more. A null name marks a free slot, and the length is compared
    // first so that memcmp runs only on names of equal size.
    struct Slot {
        const char* name = nullptr;
        std::size_t length = 0;
        int64_t operation = 0;
    };

    // Called once Find has seen a ninth byte. Counting stops as soon as the token outgrows the
    // longest name: with cairo's longest at 9 characters, a token of thousands of bytes is dropped
    // at its tenth.
    int64_t FindLong(const char* name) const
    {
        std::size_t length = 0;
        while (name[length]) {
            if (++length > longest)
                return 0;
        }
        for (std::size_t i = Hash(name, length) & mask;; i = (i + 1) & mask) {
            const Slot& s = longSlots[i];
            if (!s.name)
                return 0;
            if (s.length == length && std::memcmp(s.name, name, length) == 0)
                return s.operation;
        }
    }

    // Packs up to eight bytes, so "re" (0x72, 0x65) becomes 0x6572. Names contain no zero byte, so
    // names of different length can't share a key: "f" is 0x66 and "f*" is 0x2A66. The cast to
    // unsigned char keeps bytes above 0x7F from spreading their sign over the higher bytes.
    static uint64_t ShortKey(const char* p, std::size_t length)
    {
        uint64_t key = 0;
        for (std::size_t i = 0; i < length; ++i)
            key |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        return key;
    }
    // The multiplication carries the low bytes upwards, and the shift takes the top 24 bits of the
    // product, so the mask must stay within 24 bits.
    static std::size_t ShortHash(uint64_t key)
    {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 40);
    }
    // FNV-1a over the bytes. The final fold brings high bits down, since the mask keeps only the
    // low ones.
    static std::size_t Hash(const char* p, std::size_t length)
    {
        uint64_t h = 14695981039346656037ull;
        for (std::size_t i = 0; i < length; ++i)
            h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
        return std::size_t(h ^ (h >> 29));
    }

    std::vector<ShortSlot> shortSlots;
    std::vector<Slot> longSlots;
    // Shared by both slot vectors, which therefore must keep the same size.
    std::size_t mask = 0;
    // Taken over all names, short ones included; it bounds how far FindLong reads.
    std::size_t longest = 0;
};

const NameMap& MapFor(int dialect)
{
    // All six maps are built together on the first call, under the language's guard for local
    // statics, and are only read afterwards. The order here must agree with the indexes in the
    // switch below.
    static const NameMap maps[] = {
        NameMap(kDefaultTable), NameMap(kEpsTable), NameMap(kPsTable),
        NameMap(kInkscapeTable), NameMap(kCairoTable), NameMap(kAutoCadTable),
    };
    switch (dialect) {
    case EPS_DIALECT_EPS: return maps[1];
    case EPS_DIALECT_PS: return maps[2];
    case EPS_DIALECT_INKSCAPE: return maps[3];
    case EPS_DIALECT_CAIRO: return maps[4];
    case EPS_DIALECT_AUTOCAD: return maps[5];
    default: return maps[0];
    }
}

}

// For callers that walk the rows themselves: stop at operation -1 and take the first match, to
// agree with EpsLookupName. An unknown dialect gets the default table, as in MapFor; a new dialect
// needs a case in both switches.
const EpsOperator* EpsOperatorTable(int dialect)
{
    switch (dialect) {
    case EPS_DIALECT_EPS: return kEpsTable;
    case EPS_DIALECT_PS: return kPsTable;
    case EPS_DIALECT_INKSCAPE: return kInkscapeTable;
    case EPS_DIALECT_CAIRO: return kCairoTable;
    case EPS_DIALECT_AUTOCAD: return kAutoCadTable;
    default: return kDefaultTable;
    }
}

// Gives 0 for a null, empty or unknown name. The end marker isn't stored, so even "endofdata"
// gives 0 and -1 is never returned. The name must end with a zero byte.
int64_t EpsLookupName(int dialect, const char* name)
{
    if (!name)
        return 0;
    return MapFor(dialect).Find(name);
}
