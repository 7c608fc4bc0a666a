#include "document/cDocument.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "cFakeFrame.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

const uint64_t kRed = MakeColourWord(255, 0, 0, COLOUR_GIVEN);
const uint64_t kBlue = MakeColourWord(0, 0, 255, COLOUR_GIVEN);
const uint64_t kBlack = MakeColourWord(0, 0, 0, COLOUR_GIVEN);
const uint64_t kNoFill = uint64_t(COLOUR_NO_FILL) << 24;

class OvFile : public testing::Test {
protected:
    void SetUp() override
    {
        testenv::UseFreshHome();
        dir = testenv::MakeTempDir("orvane-ov");
        a = NewDoc(&frameA);
    }
    void TearDown() override
    {
        for (auto& d : docs) {
            d->SetMainFrame(nullptr);
            d->ExitDocument();
        }
    }
    cDocument* NewDoc(cFakeFrame* frame)
    {
        docs.push_back(std::make_unique<cDocument>());
        cDocument* d = docs.back().get();
        d->SetFrameFactory([frame](cDocument*) { return frame; });
        d->InitDocument();
        return d;
    }
    // Artwork of three paths (a curve, a square with a hole, an open stroke) through the builder.
    void BuildArtwork(cDocument* d)
    {
        d->ClearDocument();
        d->ResetCurrentObject();
        d->NewObject();
        d->SetObjects(d->GetCurrentObject());
        d->PathMoveTo(0, 0);
        d->PathCurveTo(10, 40, 60, 40, 70, 0);
        d->PathLineTo(0, 0);
        d->PathClose(kRed, kBlack);
        d->PathMoveTo(100, 0);
        d->PathLineTo(200, 0);
        d->PathLineTo(200, 100);
        d->PathLineTo(100, 100);
        d->PathLineTo(100, 0);
        d->PathClose(kBlue, kBlack);
        d->PathMoveTo(120, 20);
        d->PathLineTo(180, 20);
        d->PathLineTo(180, 80);
        d->PathLineTo(120, 20);
        d->PathClose(kBlue, kBlack);
        d->PathMoveTo(0, 150);
        d->PathLineTo(50, 160);
        d->PathLineTo(90, 150);
        d->PathClose(kNoFill, kRed);
    }
    void AddMarkAndWeedLine(cDocument* d)
    {
        d->AppendMarkObject();
        PathObject* mark = d->GetCurrentObject();
        d->PathMoveTo(-20, -20);
        d->PathLineTo(-10, -20);
        d->PathLineTo(-10, -10);
        d->PathLineTo(-20, -20);
        d->PathClose(kBlack, kBlack);
        mark->kind = 1;
        mark->orderNumber = 1000;
        cRegMarks::SetActiveForKey(mark, 3, false);
        d->AppendWeedLineObject();
        d->PathMoveTo(0, 120);
        d->PathLineTo(200, 120);
        d->PathClose(kNoFill, kBlack);
    }
    // Where the data block ends: before the exact state that follows it ("OVTS", its length, the
    // values). The file must end with that state and the blocks after it, each a tag and its length:
    // the artwork's no-fill marks ("OVNF": the count of objects, two bits for each), the media
    // state ("OVTM") and the overlap the tiles were laid out with ("OVTO": two floats).
    static size_t BlockEnd(const std::string& file)
    {
        size_t at = file.rfind("OVTS");
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos)
            return file.size();
        uint32_t length, marks, count;
        std::memcpy(&length, &file[at + 4], 4);
        size_t next = at + 8 + length;
        EXPECT_EQ(file.compare(next, 4, "OVNF"), 0);
        std::memcpy(&marks, &file[next + 4], 4);
        std::memcpy(&count, &file[next + 8], 4);
        EXPECT_EQ(marks, 4 + (count + 3) / 4);
        next += 8 + marks;
        EXPECT_EQ(file.compare(next, 4, "OVTM"), 0);
        if (next + 8 <= file.size()) {
            uint32_t mediaLength;
            std::memcpy(&mediaLength, &file[next + 4], 4);
            next += 8 + mediaLength;
        }
        EXPECT_EQ(file.compare(next, 4, "OVTO"), 0);
        if (next + 8 <= file.size()) {
            uint32_t overlapLength;
            std::memcpy(&overlapLength, &file[next + 4], 4);
            EXPECT_EQ(overlapLength, 8u);
            EXPECT_EQ(next + 8 + overlapLength, file.size());
        }
        return at;
    }
    std::string Save(cDocument* d, const char* name)
    {
        wxString path = dir + "/" + name;
        EXPECT_EQ(d->WriteDocument(path), 1);
        return path.ToStdString();
    }

    std::vector<std::unique_ptr<cDocument>> docs;
    cFakeFrame frameA, frameB;
    cDocument* a = nullptr;
    wxString dir;
};

// The artwork keeps its colour words whole; marks and weed lines come back with the kind bit 27
// cleared, as the data block holds them.
void ExpectSameLists(const PathObject* x, const PathObject* y, uint64_t extraFlags, bool artwork = false)
{
    const uint64_t kept = artwork ? ~uint64_t(0) : ~(1ull << 27);
    int i = 0;
    for (; x && y; x = x->nextObject, y = y->nextObject, ++i) {
        SCOPED_TRACE(testing::Message() << "object " << i);
        EXPECT_EQ(x->kind, y->kind);
        EXPECT_EQ(x->number, y->number);
        EXPECT_EQ(x->orderNumber, y->orderNumber);
        EXPECT_EQ(x->flags | extraFlags, y->flags);
        EXPECT_EQ(x->fillColour & kept, y->fillColour);
        EXPECT_EQ(x->strokeColour & kept, y->strokeColour);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(x->bbox[k], y->bbox[k]);
        EXPECT_EQ(CountObjectNodes(x), CountObjectNodes(y));
        if (x->kind == 1) {
            ASSERT_NE(y->markBitmap, nullptr);
            if (x->markBitmap) {
                EXPECT_EQ(std::memcmp(x->markBitmap, y->markBitmap, kMarkBitmapBytes), 0);
            }
        }
        const PathNode* n = x->firstNode;
        const PathNode* m = y->firstNode;
        for (long k = 0; k < CountObjectNodes(x) && n && m; ++k, n = n->next, m = m->next) {
            EXPECT_EQ(n->end[0], m->end[0]);
            EXPECT_EQ(n->end[1], m->end[1]);
            EXPECT_EQ(n->incoming[0], m->incoming[0]);
            EXPECT_EQ(n->outgoing[1], m->outgoing[1]);
            EXPECT_EQ(n->flags, m->flags);
            EXPECT_EQ(m->owner, y);
            EXPECT_EQ(m->next->prev, m);
        }
    }
    EXPECT_EQ(x, nullptr) << "second list is shorter";
    EXPECT_EQ(y, nullptr) << "second list is longer";
}

TEST_F(OvFile, RoundTripKeepsObjectsTilesColoursAndLayouts)
{
    BuildArtwork(a);
    a->NormaliseImport();
    // A size other than the artwork's natural one must come back as saved.
    const float natural[2] = {a->size[0], a->size[1]};
    a->SetSize(natural[0] * 2, natural[1] * 2);
    AddMarkAndWeedLine(a);
    cSegments* seg = a->GetSegments();
    seg->SetTileCount(2);
    const float rects[2][4] = {{0, 0, 100, 160}, {90, 0, 200, 160}};
    std::memcpy(seg->GetTileRects(), rects, sizeof rects);
    seg->GetTileFlags()[0] = TILE_DONE;
    seg->GetTileFlags()[1] = TILE_NOT_CUT;
    a->StoreTileLayout(5);
    a->StoreTileLayout(a->GetActiveColourKey());
    std::string path = Save(a, "round.ov");

    cDocument* b = NewDoc(&frameB);
    ASSERT_EQ(b->OpenFile(path), 1);
    EXPECT_EQ(b->lastImporter, "ov");
    EXPECT_EQ(b->fileVersion, 7);
    ExpectSameLists(a->GetObjects(), b->GetObjects(), 0, true);
    ExpectSameLists(a->GetMarks(), b->GetMarks(), 0);
    ExpectSameLists(a->GetWeedLineList(), b->GetWeedLineList(), OBJ_OPEN_PATH);
    ASSERT_EQ(b->GetSegments()->GetTileCount(), 2);
    EXPECT_EQ(std::memcmp(b->GetSegments()->GetTileRects(), rects, sizeof rects), 0);
    EXPECT_EQ(b->GetSegments()->GetTileFlags()[0], TILE_DONE);
    EXPECT_EQ(b->GetColourCount(), a->GetColourCount());
    for (int i = 0; i < a->GetColourCount(); ++i) {
        EXPECT_EQ(b->GetColourEntry(i)->colour, a->GetColourEntry(i)->colour & ~(1ull << 27)) << i;
        EXPECT_EQ(b->GetColourEntry(i)->key, a->GetColourEntry(i)->key) << i;
    }
    EXPECT_EQ(b->GetUsedSlotCount(), a->GetUsedSlotCount());
    EXPECT_GE(b->FindTileLayout(5), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(b->fileRange[k], a->fileRange[k]);
    EXPECT_NEAR(b->size[0], natural[0] * 2, 1e-3);
    EXPECT_NEAR(b->size[1], natural[1] * 2, 1e-3);
    EXPECT_NEAR(b->scaleX, a->scaleX, 1e-6);
    EXPECT_EQ(b->recFile[0], wxString(path));

    // Saving and reopening again changes nothing more: the file is a fixed point.
    std::string again = Save(b, "again.ov");
    cFakeFrame frameC;
    cDocument* c = NewDoc(&frameC);
    ASSERT_EQ(c->OpenFile(again), 1);
    std::string third = Save(c, "third.ov");
    std::string two = testenv::ReadFile(again), three = testenv::ReadFile(third);
    EXPECT_TRUE(two.substr(two.find("%OVData:")) == three.substr(three.find("%OVData:")));
}

// The no-fill marks are found past blocks after the exact state that this reader does not know, as a
// later version may write; a file without them, or with a block whose length runs past the end, opens
// as files did before they were written: outlines lose their kind bit, nothing else.
TEST_F(OvFile, NoFillMarksAreFoundPastBlocksThisReaderDoesNotKnow)
{
    BuildArtwork(a);
    a->NormaliseImport();
    const std::string saved = testenv::ReadFile(Save(a, "marks.ov"));
    const size_t marks = saved.rfind("OVNF");
    ASSERT_NE(marks, std::string::npos);
    auto block = [](const char* tag, const std::string& payload) {
        const uint32_t n = uint32_t(payload.size());
        const char length[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        return std::string(tag, 4) + std::string(length, 4) + payload;
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool outlineKept;
    } cases[] = {
        {"as written", saved, true},
        {"an unknown block first", saved.substr(0, marks) + block("OVZZ", "12345") + saved.substr(marks), true},
        {"an unknown block after", saved + block("OVZZ", std::string(9, '\0')), true},
        {"without marks", saved.substr(0, marks), false},
        {"a block running past the end", saved.substr(0, marks) + block("OVZZ", "12").substr(0, 7) + "\x7f" +
                                             saved.substr(marks), false},
    };
    // The outline's colour words, one pair for each object.
    auto words = [](const PathObject* o) {
        std::vector<std::pair<uint64_t, uint64_t>> w;
        for (; o; o = o->nextObject)
            w.emplace_back(o->fillColour, o->strokeColour);
        return w;
    };
    auto outlines = words(a->GetObjects());
    ASSERT_TRUE(std::any_of(outlines.begin(), outlines.end(), [](auto w) { return w.first & (1ull << 27); }));
    auto cleared = outlines;
    for (auto& w : cleared) {
        w.first &= ~(1ull << 27);
        w.second &= ~(1ull << 27);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir + "/variant.ov";
        ASSERT_TRUE(testenv::WriteFile(path.ToStdString(), c.bytes));
        cFakeFrame frame;
        cDocument* b = NewDoc(&frame);
        ASSERT_EQ(b->OpenFile(path), 1);
        EXPECT_EQ(words(b->GetObjects()), c.outlineKept ? outlines : cleared);
    }
}

// A remembered layout dropped between others (its colour recoloured away) leaves a free slot: the
// file holds the others one after another, and the layout the writer works in is never read back as
// a combination's.
TEST_F(OvFile, AFreeSlotBetweenLayoutsIsNotFilledWithTheWorkingLayout)
{
    BuildArtwork(a);
    a->NormaliseImport();
    for (uint64_t key : {3, 5, 6})
        a->StoreTileLayout(key);
    a->EmptyTileLayoutSlot(a->FindTileLayout(5));
    cDocument* b = NewDoc(&frameB);
    ASSERT_EQ(b->OpenFile(Save(a, "gap.ov")), 1);
    EXPECT_GE(b->FindTileLayout(3), 0);
    EXPECT_GE(b->FindTileLayout(6), 0);
    EXPECT_EQ(b->FindTileLayout(5), -1);
    EXPECT_EQ(b->FindTileLayout(65534), -1);
    // The colours shown (all) were stored when the file was read; the next new one takes the next slot.
    const uint64_t used = b->GetUsedSlotCount();
    b->StoreTileLayout(12);
    EXPECT_EQ(b->FindTileLayout(12), int(used));
}

TEST_F(OvFile, MinimalDocumentDataBlockByteForByte)
{
    BuildArtwork(a);
    a->NormaliseImport();
    a->GetSegments()->SetTileCount(0);
    a->ClearTileLayouts();
    std::string file = testenv::ReadFile(Save(a, "min.ov"));
    size_t at = file.find("%OVData:\r\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(file.rfind("%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: Adobe Illustrator(TM) 7.0 Exported from Orvane.\r\n", 0), 0u);
    EXPECT_NE(file.find("%AI5_EndLayer--\r\n%%PageTrailer\r\ngsave annotatepage grestore showpage\r\n%%Trailer\r\n%%EOF\r\n%OVData:\r\n"),
              std::string::npos);
    size_t p = at + 10;
    auto line = [&]() { size_t e = file.find("\r\n", p); std::string l = file.substr(p, e - p); p = e + 2; return l; };
    EXPECT_EQ(line(), "version:7");
    EXPECT_EQ(line(), "signsize:0.000000,0.000000");
    EXPECT_EQ(line(), std::string(wxString::Format("bildsize:%f,%f", a->size[0], a->size[1]).ToStdString()));
    EXPECT_EQ(line(), "coloursize:0.000000,0.000000");
    EXPECT_EQ(line(), "bildoffset:0.000000,0.000000");
    EXPECT_EQ(line().rfind("scaleratio:", 0), 0u);
    EXPECT_EQ(line().rfind("filerange:", 0), 0u);
    EXPECT_EQ(line().rfind("range:", 0), 0u);
    EXPECT_EQ(line(), "proportionell:1");
    EXPECT_EQ(line(), "metricsdivider:0.000000");
    auto u32 = [&](size_t off) { uint32_t v; std::memcpy(&v, &file[off], 4); return v; };
    auto u64 = [&](size_t off) { uint64_t v; std::memcpy(&v, &file[off], 8); return v; };
    EXPECT_EQ(u64(p), 0u);               // no remembered layouts
    EXPECT_EQ(u64(p + 8), 0u);           // neither weed frame nor fit area
    EXPECT_EQ(u32(p + 16), 0u);          // no tiles
    int32_t colours = int32_t(u32(p + 20));
    EXPECT_EQ(colours, a->GetColourCount());
    size_t lists = p + 24 + 6144;
    uint32_t objects = u32(lists);
    EXPECT_EQ(objects, 5u);              // four paths and the empty tail object
    // The end: marks 0, weed lines 0, the working slot's block, the end marker, colours, job; then
    // the exact scale, the file range and the tile sizes of the tiles and of the one slot block.
    const size_t tail = BlockEnd(file);
    auto f32 = [&](size_t off) { float v; std::memcpy(&v, &file[off], 4); return v; };
    auto f64 = [&](size_t off) { double v; std::memcpy(&v, &file[off], 8); return v; };
    EXPECT_EQ(u32(tail + 4), 4u * 8 + 4 * 4 + 2 * 4 + 4 + 8);
    EXPECT_EQ(f64(tail + 8), a->GetScaleX());
    EXPECT_EQ(f64(tail + 16), a->GetScaleY());
    EXPECT_EQ(f64(tail + 24), a->GetRotation());
    EXPECT_EQ(f64(tail + 32), a->GetLastRotation());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f32(tail + 40 + 4 * i), a->fileRange[i]);
    EXPECT_EQ(f32(tail + 56), a->segmSize[0]);
    EXPECT_EQ(f32(tail + 60), a->segmSize[1]);
    EXPECT_EQ(u32(tail + 64), 1u);
    EXPECT_EQ(f32(tail + 68), a->segmSize[0]);
    EXPECT_EQ(f32(tail + 72), a->segmSize[1]);
    EXPECT_EQ(u64(tail - 8), 0u);
    EXPECT_EQ(int32_t(u32(tail - 8 - 6144 - 4)), -1234);
    size_t slot = tail - 8 - 6144 - 4 - (4 + 4 + 8 + 4 + 4);
    EXPECT_EQ(u32(slot), 0u);             // block marker
    EXPECT_EQ(u32(slot + 4), 0u);         // tile count
    EXPECT_EQ(u64(slot + 8), 65534u);     // the working slot's key
    EXPECT_EQ(u32(slot + 16), 0u);        // its weed lines
    EXPECT_EQ(u32(slot + 20), 0u);        // its extra list
    EXPECT_EQ(u32(slot - 4), 0u);         // weed-line list count
    EXPECT_EQ(u32(slot - 8), 0u);         // mark list count
}

TEST_F(OvFile, TheMostSlotBlocksAFileMayHoldAreReadToTheEnd)
{
    BuildArtwork(a);
    a->NormaliseImport();
    a->GetSegments()->SetTileCount(0);
    a->ClearTileLayouts();
    a->SetJobNumber(0);
    std::string file = testenv::ReadFile(Save(a, "blocks.ov"));
    // The file's one block (the working slot) is repeated up to the 65,534 blocks the format allows
    // (the exact state after the block is dropped: it names one block).
    file.resize(BlockEnd(file));
    const size_t tail = 8 + 6144 + 4, block = 4 + 4 + 8 + 4 + 4;
    size_t end = file.size() - tail;
    std::string one = file.substr(end - block, block);
    std::string many;
    many.reserve(block * 65533);
    for (int i = 0; i < 65533; ++i)
        many += one;
    file.insert(end, many);
    const uint64_t job = 77;
    std::memcpy(&file[file.size() - 8], &job, 8);
    wxString path = dir + "/many-blocks.ov";
    testenv::WriteFile(path.ToStdString(), file);

    cFakeFrame frame;
    cDocument* b = NewDoc(&frame);
    ASSERT_EQ(b->OpenFile(path), 1);
    EXPECT_EQ(b->lastImporter, "ov");
    EXPECT_EQ(b->GetJobNumber(), 77);
    ASSERT_EQ(b->GetColourCount(), a->GetColourCount());
    for (int i = 0; i < a->GetColourCount(); ++i)
        EXPECT_EQ(b->GetColourEntry(i)->colour, a->GetColourEntry(i)->colour & ~(1ull << 27)) << i;
    EXPECT_EQ(b->FindTileLayout(65534), -1);
}

TEST_F(OvFile, EpsPartWritesColourChangesAndCompounds)
{
    BuildArtwork(a);
    a->NormaliseImport();
    std::string file = testenv::ReadFile(Save(a, "eps.ov"));
    // First object: both colour lines; red fill = 0 1 1 0.
    EXPECT_NE(file.find("0.0000 1.0000 1.0000 0.0000 k\r\n0.0000 0.0000 0.0000 1.0000 K\r\n0.0000 0.0000 m\r\n"), std::string::npos);
    EXPECT_NE(file.find("10.0000 40.0000 60.0000 40.0000 70.0000 0.0000 c\r\n"), std::string::npos);
    // The square and its hole share the fill: one "k" line, a compound group.
    EXPECT_NE(file.find("*u\r\n1.0000 1.0000 0.0000 0.0000 k\r\n"), std::string::npos);
    EXPECT_NE(file.find("*U\r\n"), std::string::npos);
    // The open stroke keeps its closing segment; its first node is no open end, so it ends with f.
    EXPECT_NE(file.find("90.0000 150.0000 l\r\n0.0000 150.0000 l\r\nf\r\n"), std::string::npos);
    EXPECT_EQ(file.find(','), file.find("signsize:0.000000,0.000000") + 17);   // no decimal commas
}

TEST_F(OvFile, SavingUnderAGermanLocaleWritesPoints)
{
    const char* old = setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale";
    BuildArtwork(a);
    a->NormaliseImport();
    std::string file = testenv::ReadFile(Save(a, "de.ov"));
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(file.find("70.0000 0.0000 c\r\n"), std::string::npos);
    EXPECT_NE(file.find("metricsdivider:0.000000\r\n"), std::string::npos);
}

TEST_F(OvFile, EndingIsComparedWithoutCase)
{
    BuildArtwork(a);
    a->NormaliseImport();
    EXPECT_EQ(a->WriteDocument(dir + "/Sign.OV"), 1);
    EXPECT_TRUE(wxFileExists(dir + "/Sign.OV"));
    EXPECT_FALSE(wxFileExists(dir + "/Sign.OV.ov"));
    EXPECT_EQ(a->WriteDocument(dir + "/plain"), 1);
    EXPECT_TRUE(wxFileExists(dir + "/plain.ov"));
}

TEST_F(OvFile, AFailedSaveKeepsThePreviousFile)
{
    BuildArtwork(a);
    a->NormaliseImport();
    std::string path = Save(a, "keep.ov");
    std::string before = testenv::ReadFile(path);
    // A file-size limit makes the write fail half way, like a full disk.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = {2000, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    int r = a->WriteDocument(path);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(testenv::ReadFile(path), before);
    EXPECT_FALSE(wxFileExists(wxString(path) + ".saving"));
    // A folder that does not exist.
    EXPECT_EQ(a->WriteDocument(dir + "/no/such/folder/x.ov"), 0);
}

TEST_F(OvFile, SaveAsReportsAFailure)
{
    BuildArtwork(a);
    a->NormaliseImport();
    frameA.dialogAnswer = dir + "/no/such/folder/x.ov";
    EXPECT_FALSE(a->SaveAs());
    ASSERT_FALSE(frameA.messages.empty());
    frameA.messages.clear();
    frameA.dialogAnswer = dir + "/ok.ov";
    EXPECT_TRUE(a->SaveAs());
    EXPECT_TRUE(frameA.messages.empty());
    frameA.dialogAnswer = "";
    EXPECT_FALSE(a->SaveAs());
}

TEST_F(OvFile, TruncatedOrDamagedFilesNeverCrashAndLeaveTheDrawing)
{
    BuildArtwork(a);
    a->NormaliseImport();
    AddMarkAndWeedLine(a);
    a->StoreTileLayout(9);
    std::string full = testenv::ReadFile(Save(a, "whole.ov"));
    size_t marker = full.find("%OVData:");
    ASSERT_NE(marker, std::string::npos);

    cFakeFrame frame;
    cDocument* b = NewDoc(&frame);
    BuildArtwork(b);
    PathObject* kept = b->GetObjects();
    std::vector<size_t> cuts;
    const size_t blockEnd = BlockEnd(full);
    for (size_t n = marker; n < blockEnd; n += (n < marker + 400 ? 1 : 97))
        cuts.push_back(n);
    wxString path = dir + "/cut.ov";
    for (size_t n : cuts) {
        testenv::WriteFile(path.ToStdString(), full.substr(0, n));
        int r = b->ReadDocumentData(path);
        ASSERT_EQ(r, 2) << "cut at " << n << " of " << full.size();
        ASSERT_EQ(b->GetObjects(), kept) << "cut at " << n;
    }
    // Counts far beyond the file: a huge object count in the main list.
    std::string bad = full;
    size_t p = full.find("metricsdivider:");
    p = full.find("\r\n", p) + 2;
    int32_t tileCount;
    std::memcpy(&tileCount, &full[p + 16], 4);
    size_t lists = p + 20 + size_t(tileCount) * 20 + 4 + 6144;
    uint32_t huge = 0x7fffffff;
    std::memcpy(&bad[lists], &huge, 4);
    testenv::WriteFile(path.ToStdString(), bad);
    EXPECT_EQ(b->ReadDocumentData(path), 2);
    // Too many tiles and colours.
    bad = full;
    int32_t tiles = 5000;
    std::memcpy(&bad[p + 16], &tiles, 4);
    testenv::WriteFile(path.ToStdString(), bad);
    EXPECT_EQ(b->ReadDocumentData(path), 2);
    EXPECT_FALSE(frame.messages.empty());
    EXPECT_EQ(b->GetObjects(), kept);
    // The whole file still reads.
    testenv::WriteFile(path.ToStdString(), full);
    EXPECT_EQ(b->ReadDocumentData(path), 1);
    // The exact state cut short, or with a length that does not fit: the drawing opens as a file
    // written without it, at the size its size line gives.
    const double scale = b->GetScaleX();
    for (size_t n = blockEnd + 1; n < full.size(); n += 5) {
        testenv::WriteFile(path.ToStdString(), full.substr(0, n));
        ASSERT_EQ(b->ReadDocumentData(path), 1) << "cut at " << n;
        EXPECT_NEAR(b->GetScaleX(), scale, 1e-5 * scale);
    }
    bad = full;
    bad[blockEnd + 4] = char(0x7f);
    testenv::WriteFile(path.ToStdString(), bad);
    EXPECT_EQ(b->ReadDocumentData(path), 1);
    EXPECT_NEAR(b->GetScaleX(), scale, 1e-5 * scale);
}

// A drawing file cut short before its data block (a copy that stopped, a full disk) opens as
// nothing: whatever length is left, the user is told it is damaged, and the drawing that was open
// stays with its name. An EPS file of another program with our ending still opens as EPS.
TEST_F(OvFile, ADrawingCutShortBeforeItsDataSaysSoAndLeavesTheOpenDrawing)
{
    ASSERT_EQ(a->OpenFile(testenv::Fixture("svg/letters-colours.svg")), 1);
    const std::string full = testenv::ReadFile(Save(a, "sign.ov"));
    const size_t marker = full.find("%OVData:");
    ASSERT_NE(marker, std::string::npos);
    const size_t version = full.find("\r\n", marker) + 2;

    cFakeFrame frame;
    cDocument* b = NewDoc(&frame);
    const wxString sign = dir + "/sign.ov";
    ASSERT_EQ(b->OpenFile(sign), 1);
    PathObject* kept = b->GetObjects();
    const wxString path = dir + "/short.ov";
    std::vector<size_t> opened, silent;
    for (size_t n = 1; n < version + 6; n += n < 400 || n > marker - 40 ? 1 : 13) {
        testenv::WriteFile(path.ToStdString(), full.substr(0, n));
        frame.messages.clear();
        if (b->OpenFile(path) != 0 || b->GetObjects() != kept || b->GetFileName() != sign)
            opened.push_back(n);
        if (frame.messages.size() != 1 || frame.messages[0].find("damaged") == std::string::npos)
            silent.push_back(n);
    }
    EXPECT_TRUE(opened.empty()) << opened.size() << " lengths opened, the first " << opened.front();
    EXPECT_TRUE(silent.empty()) << silent.size() << " lengths said nothing of damage, the first " << silent.front();

    const wxString other = dir + "/other.ov";
    testenv::WriteFile(other.ToStdString(), testenv::ReadFile(testenv::Fixture("eps/cairo/shapes-inkscape.eps")));
    frame.messages.clear();
    EXPECT_EQ(b->OpenFile(other), 1) << "another program's EPS with our ending";
    EXPECT_TRUE(frame.messages.empty()) << frame.messages.front();
}

TEST_F(OvFile, VersionLineDecidesWhatIsRead)
{
    BuildArtwork(a);
    a->NormaliseImport();
    std::string full = testenv::ReadFile(Save(a, "v.ov"));
    wxString path = dir + "/v3.ov";
    std::string v3 = full;
    v3.replace(v3.find("version:7"), 9, "version:3");
    testenv::WriteFile(path.ToStdString(), v3);
    EXPECT_EQ(a->ReadDocumentData(path), 2);
    // Versions beyond any int and beyond what is known are no usable block either.
    for (const char* v : {"version:44444444444444444444444444444", "version:8", "version:-7"}) {
        std::string odd = full;
        odd.replace(odd.find("version:7"), 9, v);
        testenv::WriteFile(path.ToStdString(), odd);
        EXPECT_EQ(a->ReadDocumentData(path), 2) << v;
    }
    std::string nov = full.substr(0, full.find("%OVData:"));
    testenv::WriteFile(path.ToStdString(), nov);
    EXPECT_EQ(a->ReadDocumentData(path), 2);
    EXPECT_EQ(a->ReadDocumentData(dir + "/missing.ov"), 0);
}

// Builds a file of an older version from a version-7 file: object entries without the two
// per-object values, and for versions 4 and 5 a third list in every slot block.
std::string Downgrade(const std::string& v7, int version, const cDocument* doc)
{
    size_t marker = v7.find("%OVData:");
    std::string out = v7.substr(0, marker);
    size_t p = marker;
    for (int i = 0; i < 11; ++i) {
        size_t e = v7.find("\r\n", p) + 2;
        std::string l = v7.substr(p, e - p);
        if (l.rfind("version:", 0) == 0)
            l = "version:" + std::to_string(version) + "\r\n";
        out += l;
        p = e;
    }
    auto copy = [&](size_t n) { out += v7.substr(p, n); p += n; };
    auto i32 = [&]() { int32_t v; std::memcpy(&v, &v7[p], 4); return v; };
    auto list = [&]() {
        int32_t n = i32();
        copy(4);
        for (int32_t i = 0; i < n; ++i) {
            uint16_t kind;
            std::memcpy(&kind, &v7[p], 2);
            copy(2 + (kind == 1 ? kMarkBitmapBytes : 0) + 54);
            p += 8;                      // the per-object values
            int32_t m = i32();
            copy(4 + size_t(m) * 72);
        }
    };
    copy(16);
    int32_t tiles = i32();
    copy(4 + size_t(tiles) * 20);
    copy(4 + 6144);
    list(); list(); list();
    while (true) {
        int32_t marker32 = i32();
        copy(4);
        if (marker32 == -1234)
            break;
        int32_t m = i32();
        copy(4 + size_t(m) * 20 + 8);
        list(); list();
        if (version <= 5)
            out += std::string(4, '\0');   // an empty third list
    }
    copy(6144 + 8);
    (void)doc;
    return out;
}

TEST_F(OvFile, OlderVersionsFourToSix)
{
    BuildArtwork(a);
    a->NormaliseImport();
    AddMarkAndWeedLine(a);
    a->StoreTileLayout(6);
    std::string v7 = testenv::ReadFile(Save(a, "new.ov"));
    for (int version : {4, 5, 6}) {
        SCOPED_TRACE(version);
        wxString path = dir + wxString::Format("/v%d.ov", version);
        testenv::WriteFile(path.ToStdString(), Downgrade(v7, version, a));
        cFakeFrame frame;
        cDocument* b = NewDoc(&frame);
        ASSERT_EQ(b->OpenFile(path), 1);
        EXPECT_EQ(b->fileVersion, version);
        EXPECT_EQ(b->lastImporter, "ov");
        ExpectSameLists(a->GetMarks(), b->GetMarks(), 0);
        EXPECT_EQ(CountObjectNodes(b->GetObjects()), CountObjectNodes(a->GetObjects()));
        EXPECT_GE(b->FindTileLayout(6), 0);
    }
}

class TileLayouts : public OvFile {};

TEST_F(TileLayouts, StoreAndLoadByKey)
{
    cSegments* seg = a->GetSegments();
    seg->SetTileCount(3);
    seg->GetTileRects()[2][0] = 42;
    EXPECT_EQ(a->StoreTileLayout(3), 1);
    EXPECT_EQ(a->StoreTileLayout(3), 1);
    EXPECT_EQ(a->GetUsedSlotCount(), 1u);
    seg->SetTileCount(1);
    seg->GetTileRects()[2][0] = 0;
    // A combination never seen takes the tile size the user typed, and without one the roll's,
    // room for the weed frame (2 mm on each side) left.
    a->rollSize[0] = 610.0f;
    a->rollSize[1] = 5000.0f;
    a->folieOffset[0] = 10.0f;
    a->folieOffset[1] = 0.0f;
    a->typedTileSize[0] = 298.0f;
    a->typedTileSize[1] = 313.0f;
    a->segmSize[0] = a->segmSize[1] = 1.0f;
    EXPECT_EQ(a->LoadTileLayout(5), 0);
    EXPECT_EQ(a->GetWeedLineList(), nullptr);
    EXPECT_FLOAT_EQ(a->segmSize[0], 298.0f);
    EXPECT_FLOAT_EQ(a->segmSize[1], 313.0f);
    a->typedTileSize[0] = a->typedTileSize[1] = 0.0f;
    a->segmSize[0] = a->segmSize[1] = 1.0f;
    EXPECT_EQ(a->LoadTileLayout(5), 0);
    EXPECT_FLOAT_EQ(a->segmSize[0], 596.0f);
    EXPECT_FLOAT_EQ(a->segmSize[1], 4996.0f);
    EXPECT_EQ(a->LoadTileLayout(3), 1);
    EXPECT_EQ(seg->GetTileCount(), 3);
    EXPECT_EQ(seg->GetTileRects()[2][0], 42);
    // Key 0 (no colour of the first 64 active) is a key like any other.
    seg->SetTileCount(2);
    EXPECT_EQ(a->StoreTileLayout(0), 1);
    EXPECT_EQ(a->LoadTileLayout(0), 1);
    EXPECT_EQ(seg->GetTileCount(), 2);
    // The working and scratch slots never answer for a colour combination.
    a->SaveTileLayout(kWorkingSlot);
    EXPECT_EQ(a->FindTileLayout(65534), -1);
    EXPECT_EQ(a->LoadTileLayout(65534), 0);
}

TEST_F(TileLayouts, WeedLinesAreFreedOnceAndKeptWhileCurrent)
{
    BuildArtwork(a);
    a->AppendWeedLineObject();
    a->PathMoveTo(0, 1);
    a->PathLineTo(5, 1);
    a->PathClose(kNoFill, kBlack);
    PathObject* first = a->GetWeedLineList();
    a->StoreTileLayout(1);
    a->StoreTileLayout(2);          // both slots share the current list
    a->ClearTileLayouts();           // the current list survives
    EXPECT_EQ(a->GetWeedLineList(), first);
    EXPECT_EQ(first->firstNode->owner, first);
    a->StoreTileLayout(1);
    a->LoadTileLayout(7);            // not stored: no weed lines now, the list stays in slot 1
    EXPECT_EQ(a->GetWeedLineList(), nullptr);
    EXPECT_EQ(a->LoadTileLayout(1), 1);
    EXPECT_EQ(a->GetWeedLineList(), first);
    // Under the sanitizers a double free or a leak of the shared list fails here.
    a->StoreTileLayout(2);
    a->ClearTileLayouts();
    // Two slots sharing a list that is no longer current: clearing the drawing frees it once.
    a->StoreTileLayout(1);
    a->StoreTileLayout(2);
    a->LoadTileLayout(9);
    EXPECT_EQ(a->GetWeedLineList(), nullptr);
    a->ClearDocument();
    a->ClearDocument();
}

// Every slot's weed-line list is either empty or a list the document still holds.
void ExpectNoSlotHoldsAFreedList(cDocument* d, const std::vector<PathObject*>& freed)
{
    for (int i = 0; i < kTileLayoutSlots; ++i) {
        PathObject* w = d->GetTileLayoutSlot(i)->weedLines;
        for (PathObject* f : freed)
            ASSERT_NE(w, f) << "slot " << i << " keeps a freed weed line";
    }
}

TEST_F(TileLayouts, NewDocumentDropsWeedLinesAndMarksAndNoSlotKeepsThem)
{
    BuildArtwork(a);
    a->NormaliseImport();
    AddMarkAndWeedLine(a);
    a->AppendWeedLineObject();
    a->PathMoveTo(0, 130);
    a->PathLineTo(200, 130);
    a->PathClose(kNoFill, kBlack);
    std::vector<PathObject*> freed;
    for (PathObject* o = a->GetWeedLineList(); o; o = o->nextObject)
        freed.push_back(o);
    long objects = 0;
    for (PathObject* o = a->GetObjects(); o; o = o->nextObject)
        ++objects;
    frameA.calls.clear();

    a->NewDocument();
    EXPECT_EQ(a->GetWeedLineList(), nullptr);
    EXPECT_EQ(a->GetMarks(), nullptr);
    long left = 0;
    for (PathObject* o = a->GetObjects(); o; o = o->nextObject)
        ++left;
    EXPECT_EQ(left, objects) << "the artwork stays";
    EXPECT_NE(std::find(frameA.calls.begin(), frameA.calls.end(), "UpdateTitle"), frameA.calls.end());
    EXPECT_EQ(frameA.calls.back(), "RefreshAll");
    ExpectNoSlotHoldsAFreedList(a, freed);
    if (HasFatalFailure())
        return;
    // The next import clears the drawing: under the sanitizers a freed list would be released here.
    BuildArtwork(a);
    a->NormaliseImport();
    a->ClearDocument();
}

TEST_F(TileLayouts, DeletingTheFirstWeedLineMovesEverySlotOn)
{
    BuildArtwork(a);
    a->NormaliseImport();
    for (float y : {110.0f, 120.0f, 130.0f}) {
        a->AppendWeedLineObject();
        a->PathMoveTo(0, y);
        a->PathLineTo(200, y);
        a->PathClose(kNoFill, kBlack);
    }
    PathObject* first = a->GetWeedLineList();
    PathObject* second = first->nextObject;
    a->StoreTileLayout(1);
    a->SaveTileLayout(kWorkingSlot);
    a->DeleteWeedLine(first);
    EXPECT_EQ(a->GetWeedLineList(), second);
    EXPECT_EQ(a->GetTileLayoutSlot(a->FindTileLayout(1))->weedLines, second);
    EXPECT_EQ(a->GetTileLayoutSlot(kWorkingSlot)->weedLines, second);
    ExpectNoSlotHoldsAFreedList(a, {first});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(a->LoadTileLayout(1), 1);
    EXPECT_EQ(a->GetWeedLineList(), second);
    // An import after it releases the list once.
    BuildArtwork(a);
    a->NormaliseImport();
    ExpectNoSlotHoldsAFreedList(a, {first, second});
}

// The heights of the current weed lines, in list order.
std::vector<float> WeedLineHeights(cDocument* d)
{
    std::vector<float> ys;
    for (PathObject* o = d->GetWeedLineList(); o && o->firstNode; o = o->nextObject)
        ys.push_back(o->firstNode->end[1]);
    return ys;
}

void AddWeedLine(cDocument* d, float y)
{
    d->AppendWeedLineObject();
    d->PathMoveTo(0, y);
    d->PathLineTo(200, y);
    d->PathClose(kNoFill, kBlack);
    // Closing opens an empty record behind the line; the weed-line builder takes it away too.
    if (PathObject* tail = d->GetCurrentObject(); tail && !tail->firstNode)
        d->DeleteWeedLine(tail);
}

// The remembered tiles go when the media size or the fit area changes; the weed lines the user
// drew for each colour combination stay with it, also through a saved file.
TEST_F(TileLayouts, DroppedTilesKeepEveryCombinationsWeedLines)
{
    struct Case {
        const char* name;
        void (*drop)(cDocument*);
    };
    const Case cases[] = {
        {"media size entered", [](cDocument* d) { d->GetSegments()->ResizeTiles(); }},
        {"layouts cleared", [](cDocument* d) { d->ClearTileLayouts(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildArtwork(a);
        a->NormaliseImport();
        cSegments* seg = a->GetSegments();
        // Combination 1: two lines and a hand-made tiling with one tile switched off.
        AddWeedLine(a, 120);
        AddWeedLine(a, 125);
        seg->SetTileCount(2);
        const float hand[2][4] = {{0, 0, 30, 160}, {30, 0, 200, 160}};
        std::memcpy(seg->GetTileRects(), hand, sizeof hand);
        seg->GetTileFlags()[1] = TILE_NOT_CUT;
        a->StoreTileLayout(1);
        // Combination 2: a line of its own.
        a->LoadTileLayout(2);
        EXPECT_TRUE(WeedLineHeights(a).empty());
        AddWeedLine(a, 130);
        a->StoreTileLayout(2);

        c.drop(a);
        EXPECT_EQ(WeedLineHeights(a), (std::vector<float>{130}));
        a->StoreTileLayout(2);
        a->LoadTileLayout(1);
        EXPECT_EQ(WeedLineHeights(a), (std::vector<float>{120, 125}));
        // The tiles are laid out anew, not the remembered ones.
        EXPECT_FALSE(seg->GetTileCount() == 2 && seg->GetTileRects()[0][2] == 30);
        for (int64_t i = 0; i < seg->GetTileCount(); ++i)
            EXPECT_EQ(seg->GetTileFlags()[i], 0);
        a->LoadTileLayout(2);
        EXPECT_EQ(WeedLineHeights(a), (std::vector<float>{130}));

        // The kept lines are saved and read back with the drawing.
        c.drop(a);
        cFakeFrame frameR;
        cDocument* r = NewDoc(&frameR);
        ASSERT_EQ(r->OpenFile(Save(a, "kept.ov")), 1);
        r->StoreTileLayout(r->GetActiveColourKey());
        r->LoadTileLayout(1);
        EXPECT_EQ(WeedLineHeights(r), (std::vector<float>{120, 125}));
        r->LoadTileLayout(2);
        EXPECT_EQ(WeedLineHeights(r), (std::vector<float>{130}));
        a->ClearDocument();
    }
}

// A layout stored far up the table (a drawing file may name any slot) is found, turned with the
// drawing and given back like one at the start.
TEST_F(TileLayouts, ALayoutFarUpTheTableIsFoundAndMirrored)
{
    BuildArtwork(a);
    a->NormaliseImport();
    AddMarkAndWeedLine(a);
    PathObject* remembered = a->GetWeedLineList();
    ASSERT_NE(remembered, nullptr);
    const float x = remembered->firstNode->end[0];
    a->GetSegments()->SetTileCount(2);
    ASSERT_EQ(a->SaveTileLayout(40000), 1);
    a->SetWeedLineList(nullptr);
    a->GetSegments()->SetTileCount(1);
    EXPECT_EQ(a->FindTileLayout(40000), 40000);
    const float* r = a->GetRange();
    const float mirrored = r[0] + r[2] - x;
    a->Mirror();
    EXPECT_FLOAT_EQ(remembered->firstNode->end[0], mirrored);
    EXPECT_EQ(a->LoadTileLayout(40000), 1);
    EXPECT_EQ(a->GetWeedLineList(), remembered);
    EXPECT_EQ(a->GetSegments()->GetTileCount(), 2);
}

TEST_F(TileLayouts, TableFullStartsOver)
{
    a->GetSegments()->SetTileCount(1);
    for (uint64_t k = 0; k < 70000; ++k)
        a->StoreTileLayout(k);
    EXPECT_LT(a->GetUsedSlotCount(), uint64_t(kWorkingSlot) + 1);
    EXPECT_EQ(a->GetTileLayoutSlot(kScratchSlot)->tileRects, nullptr);
    a->ClearTileLayouts();
}

}
