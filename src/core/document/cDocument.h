// The one document object of the program: artwork lists, colour table, remembered tile layouts,
// view and scale state, settings values and language texts. Created once at start-up.
// Each area of the model keeps its operations in its own section below and its own .cpp file.
#pragma once

#include "Records.h"
#include "cMainFrameLink.h"
#include "fileio/SavedFile.h"

#include <wx/string.h>
#include <wx/arrstr.h>
#include <cstdint>
#include <cstdio>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class cWeedlines;
class cRegMarks;
class cSegments;
class cXmlStore;
class wxBitmap;
class cResourcePackage;
namespace ovfile {
struct Writer;
}
namespace orvane {
struct DialogStart;
}
struct DrawingPrint;

// Reads a number with "," or "." as decimal separator, whatever the locale. 0.0 when none.
double ParseNumber(const char* text);
// Rounds half away from zero to the given number of decimals.
double RoundDecimals(double value, int decimals);
// Name (without folder) of the newest regular, not hidden file in a folder; empty when none.
wxString FindNewestFile(const wxString& folder);
// Stand-alone EPS export of the main list without the data block; 0 on success.
int WriteEpsFile(cDocument* doc, const char* path);
// Number of nodes in the ring of an object; 0 for null or node-less objects.
long CountObjectNodes(const PathObject* o);

class cDocument {
public:
    cDocument();
    ~cDocument();
    cDocument(const cDocument&) = delete;
    cDocument& operator=(const cDocument&) = delete;

    // ---- document object: life cycle and accessors ----
    // Creates the main window; set by the program before InitDocument. Without one the document
    // runs headless.
    using FrameFactory = std::function<cMainFrameLink*(cDocument*)>;
    void SetFrameFactory(FrameFactory f) { frameFactory = std::move(f); }
    void InitDocument();
    void ExitDocument();
    void ClearDocument();
    void ClearViewHistory();
    bool AllocTables();
    void FreeTables();
    // The square-root table is the same for every document: it is worked out once per process,
    // when the first root is asked for (nothing on the way to a cut needs it).
    void BuildSqrtTable();
    static const uint32_t (&SqrtTable())[2][8192];
    double FastSqrt(double v) const;
    static double Distance(double x1, double y1, double x2, double y2);
    void RecolourSelection();
    void NewDocument();

    wxString GetJobInfo(int n) const;          // n = 1..7
    void SetJobInfo(int n, const wxString& s);
    wxString GetJobInfo1() const { return GetJobInfo(1); }
    wxString GetJobInfo2() const { return GetJobInfo(2); }
    wxString GetJobInfo3() const { return GetJobInfo(3); }
    wxString GetJobInfo4() const { return GetJobInfo(4); }
    wxString GetJobInfo5() const { return GetJobInfo(5); }
    wxString GetJobInfo6() const { return GetJobInfo(6); }
    wxString GetJobInfo7() const { return GetJobInfo(7); }
    void SetJobInfo1(const wxString& s) { SetJobInfo(1, s); }
    void SetJobInfo2(const wxString& s) { SetJobInfo(2, s); }
    void SetJobInfo3(const wxString& s) { SetJobInfo(3, s); }
    void SetJobInfo4(const wxString& s) { SetJobInfo(4, s); }
    void SetJobInfo5(const wxString& s) { SetJobInfo(5, s); }
    void SetJobInfo6(const wxString& s) { SetJobInfo(6, s); }
    void SetJobInfo7(const wxString& s) { SetJobInfo(7, s); }
    int64_t GetJobNumber() const { return jobNumber; }
    void SetJobNumber(int64_t n) { jobNumber = n; }

    PathObject* GetObjects() const { return objects; }
    void SetObjects(PathObject* o) { objects = o; }
    PathObject* GetMarks() const { return marks; }
    void SetMarks(PathObject* o) { marks = o; }
    PathObject* GetWeedLineList() const { return weedLines; }
    void SetWeedLineList(PathObject* o) { weedLines = o; }
    PathObject* GetExtraObjects() const { return extraObjects; }
    void SetExtraObjects(PathObject* o) { extraObjects = o; }
    PathObject* GetCurrentObject() const { return currentObject; }
    void SetCurrentObject(PathObject* o) { currentObject = o; }
    cWeedlines* GetWeedlines() const { return weedlines; }
    cRegMarks* GetRegMarks() const { return regMarks; }
    cSegments* GetSegments() const { return segments; }
    cMainFrameLink* GetMainFrame() const { return mainFrame; }
    void SetMainFrame(cMainFrameLink* f) { mainFrame = f; }
    wxString GetFileName() const { return fileName; }
    void SetFileName(const wxString& f) { fileName = f; }
    wxString GetBundlePath() const { return bundlePath; }
    wxString GetDataFolder() const { return dataFolder; }
    // Checked: null outside 0..255 (callers in the program stay inside).
    ColourEntry* GetColourEntry(int i) const;
    int GetColourCount() const { return colourCount; }
    const float* GetRange() const { return range; }
    void SetRange(const float r[4]) { for (int i = 0; i < 4; ++i) range[i] = r[i]; }
    uint8_t GetProportional() const { return resizeProportionally; }
    void SetProportional(uint8_t v) { resizeProportionally = v; }
    uint8_t GetLockedScale() const { return useLockedScale; }
    void SetLockedScale(uint8_t v) { useLockedScale = v; }
    uint8_t IsRecoloured() const { return recoloured; }
    void SetRecoloured(uint8_t v) { recoloured = v; }
    uint8_t GetFitArea() const { return fitArea; }
    void SetFitArea(uint8_t v) { fitArea = v; }
    uint8_t GetDragFlag() const { return dragFlag; }
    void SetDragFlag(uint8_t v) { dragFlag = v; }
    double GetScaleX() const { return scaleX; }
    double GetScaleY() const { return scaleY; }
    void SetScaleX(double v) { scaleX = v; }
    void SetScaleY(double v) { scaleY = v; }
    double GetPixelsPerUnitX() const { return pixelsPerUnit[0]; }
    double GetPixelsPerUnitY() const { return pixelsPerUnit[1]; }
    double GetRotation() const { return rotation; }
    void SetRotation(double v) { rotation = v; }
    double GetLastRotation() const { return lastRotation; }
    void SetLastRotation(double v) { lastRotation = v; }
    uint32_t GetNextObjectNumber() const { return nextObjectNumber; }
    void SetNextObjectNumber(uint32_t v) { nextObjectNumber = v; }
    uint64_t GetUsedSlotCount() const { return usedSlots; }
    bool IsBusy() const { return busy != 0; }
    void SetBusy(bool b) { busy = b ? 1 : 0; }
    // True while OpenFile reads a drawing (its readers yield to the event loop for progress), or
    // while a drawing the user chose waits to be opened (QueueOpen).
    bool IsOpening() const { return opening != 0 || openQueued > 0; }
    // A drawing the user chose is opened a moment later (once the command's handler has ended):
    // until then the document counts as opening, so nothing handed over comes before it.
    void QueueOpen(bool queued) { openQueued += queued ? 1 : -1; }
    // True while the drawing is being saved, from the question about unsaved changes or the save
    // dialog to the last byte written: the writer yields to the event loop for its progress, and
    // nothing may replace the drawing meanwhile.
    bool IsSaving() const { return saving != 0; }
    // True while a procedure that works with the cutter runs from the main window (the laser
    // calibration, the contour cut on three marks): between its messages and dialogs it waits on
    // the cutter, and nothing handed over may open into the middle of it.
    bool InProcedure() const { return procedures != 0; }
    struct ProcedureMark {
        cDocument& doc;
        explicit ProcedureMark(cDocument& d) : doc(d) { ++doc.procedures; }
        ~ProcedureMark() { --doc.procedures; }
    };
    uint64_t GetModeWord1() const { return modeWord1; }
    void SetModeWord1(uint64_t v) { modeWord1 = v; }
    uint64_t GetModeWord2() const { return modeWord2; }
    void SetModeWord2(uint64_t v) { modeWord2 = v; }
    TileLayoutSlot* GetTileLayoutSlot(int i) const
    {
        if (!tileLayouts || i < 0 || i >= kTileLayoutSlots)
            return nullptr;
        ReachSlot(i);
        return &tileLayouts[i];
    }
    // The slot indices a walk over the tile-layout table visits, ascending: the remembered slots
    // up to the highest one ever handed out, then the working and the scratch slot. The rest of
    // the table was never touched (its memory is not even mapped yet).
    class SlotRange {
    public:
        struct Iterator {
            int i, reached;
            int operator*() const { return i; }
            Iterator& operator++()
            {
                i = (i + 1 >= reached && i < kWorkingSlot) ? kWorkingSlot : i + 1;
                return *this;
            }
            bool operator!=(const Iterator& o) const { return i != o.i; }
        };
        explicit SlotRange(int reached) : reached(reached) {}
        Iterator begin() const { return {reached > 0 ? 0 : kWorkingSlot, reached}; }
        Iterator end() const { return {kTileLayoutSlots, reached}; }
    private:
        int reached;
    };
    SlotRange UsedSlotIndices() const { return SlotRange(int(reachedSlots)); }
    // The remembered slots (below the working slot) that may be in use: [0, this).
    int ReachedRememberedSlots() const { return int(reachedSlots); }

    // ---- settings: core keys ----
    void LoadSettings();
    void SaveSettings();
    // Reads again only the keys the preferences dialog stores (language, units, folders, opening
    // options): every other value stays the one in use, the sizes and scale above all.
    void LoadPreferenceSettings();
    // Tells the user, once and through the frame, that a damaged "config.xml" was replaced.
    void ReportSettingsRepair();
private:
    void ReadPreferenceKeys(const class cXmlStore& st);
public:
    int32_t showedBundleMsg = 0;          // "ShowedBundleMsg": kept and written back

    // ---- language texts, help book, icons ----
    void LoadLanguage();
    wxString GetText(long n) const;       // "" for a number without a text
    void ClearLanguage();
    // The help controller is a window object: the frame owns it and these go through the link.
    void LoadHelp(void* parent = nullptr);
    void ShowHelp(const wxString& topic, void* parent = nullptr);
    // Defined by the GUI library; the model never calls it.
    wxBitmap LoadResourceBitmap(const wxString& folder, const wxString& name);
    // "Language" names a member of "res.pkg": only letters, digits, blank, "_" and "-".
    static bool IsSafeLanguageName(const wxString& name);
    // The language whose files are used: the "Language" value when it is safe, else "English".
    wxString GetLanguageFileName() const;

    // ---- objects and lists ----
    bool NewObject();
    bool NewNode();
    void ResetCurrentObject() { currentObject = nullptr; }
    void ResetFirstNode() { firstNode = nullptr; }
    bool AppendWeedLineObject();
    bool AppendMarkObject();
    bool AppendExtraObject();
    bool AppendObjectTo(PathObject** head);
    void DeleteObjectList(PathObject* first);
    int UnlinkNode(PathNode* n);
    long CountNodes(PathNode* n) const;
    int DeleteMainObject(PathObject* o) { return DeleteObject(o, &objects); }
    int DeleteWeedLine(PathObject* o) { return DeleteObject(o, &weedLines); }
    int DeleteMark(PathObject* o) { return DeleteObject(o, &marks); }
    // Deletes every registration mark; with the fit area on the drawing is measured again without
    // them (and its tiles follow where its area changes).
    void DeleteAllMarks();
    int DeleteExtraObject(PathObject* o) { return DeleteObject(o, &extraObjects); }
    int IsDuplicate(PathObject* a, PathObject* b, uint32_t mode);
    long FindDuplicates(PathObject* o, const float rect[4], uint32_t mode);
    void RemoveDuplicates();
    bool HasPerObjectValues() const;

    // ---- path builder ----
    void PathMoveTo(float x, float y);
    void PathLineTo(float x, float y);
    void PathCurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    // Finishes the ring and returns its object; null when nothing was added since the move-to.
    PathObject* PathClose(uint64_t fill, uint64_t stroke);
    // The box of the last ring PathClose finished from its nodes alone, which is the box
    // ApplyObjectOps gives its object while the nodes stay as they are (the object's own box
    // also holds the point the path started from).
    float closedRingBounds[4] = {0, 0, 0, 0};
    // Start point of the path under construction, and the object whose ring the builder is
    // filling (null between paths), so that a stray segment or close never reaches a finished one.
    float pathStart[2] = {0, 0};
    PathObject* pathObject = nullptr;
    bool BeginPathSegment();

    // ---- path geometry ----
    int DeleteObject(PathObject* o, PathObject** head);
    void ApplyObjectOps(PathObject* o, uint32_t ops);
    PathNode* CalcNodeCoefficients(PathNode* n);
    // 1 counter-clockwise (y up), 2 clockwise, 0 for fewer than two nodes.
    int GetWinding(PathObject* o);
    PathNode* ReversePath(PathObject* o);
    void GroupCompoundPaths(PathObject* first);
    bool AcceptObject(PathObject* o);
    void OrientObject(PathObject* o, uint32_t field);
    void ExtendSegmentBounds(const PathNode* n);

    // ---- range, size, scale and units ----
    void ComputeRange();
    // 0 when the main list has no geometry or mode is 2, else 1. An odd mode re-tiles.
    int ComputeScale(int mode);
    int UpdateExtents(int mode);
    void SyncSizeAndScale();
    void SetSize(double width, double height);
    // A size the user gives the drawing: as SetSize, and every combination's tiles are made anew
    // whenever the size changes, also when it shrinks: tiles made for another size would be cut at
    // a size the panel does not show.
    void SetSizeAndTiles(double width, double height);
    void SetScalePercent();
    // A scale the user gives the drawing (the side panel's percentage or measured size): setScale
    // sets it, and every combination's tiles are made anew for it.
    void ScaleDrawing(const std::function<void()>& setScale);
    std::array<float, 2> GetScalePercent() const;
    // The drawing's own size in millimetres, whatever colours are shown: with the fit area the range
    // (and the size) may reach past the drawing to marks beside it, or cover some colours only.
    std::array<float, 2> DrawingSize() const;
    // The fit area reaches past the drawing's own extent (marks beside it) or covers less of it.
    bool AreaBeyondDrawing() const;
    double GetAspectRatio() const;
    double GetTileRatio() const;
    std::array<float, 4> GetEnabledBounds() const;
    // The box of the artwork's enabled objects (the colours shown), without marks; false, and out
    // untouched, when none is enabled.
    bool EnabledArtworkBounds(float out[4]) const;
    // Tile width and height in mm from the roll size less the media offset, and less the weed frame
    // the cut adds around a tile on both sides: tiles the program lays out itself fit the roll with
    // their frame. Across the feed no wider than the cutter cuts, a roll wider than that or not.
    std::array<float, 2> CalcSegmentSize() const;
    // How far across the feed the cutter cuts (its model's "MaxWidth", mm; 0 when not known), on the
    // roll size's axes: across is Y with "Rotate90" set, X without.
    void SetCuttingWidth(double mm, bool rotate90);
    // The tile size of tiles laid out for a combination that has none of its own: the typed one,
    // else the media's.
    std::array<float, 2> TileSizeForNewTiles() const;
    // The user typed a tile size (the side panel, the tiling dialog): kept and stored.
    void TypeTileSize(float width, float height);
    // A tile size typed into the side panel: the combination shown is laid out in it, and every
    // combination laid out afresh from now on.
    void EnterTileSize(float width, float height);
    static const char* const kTileSizeLaidAnewText;
    // The tile size follows the media (a roll or a media offset entered, a cutter read, a new model)
    // unless the user locked it: true when it does. Stored.
    bool TileSizeFollowsMedia();
    // The media size (or the media offset) changes in `change`: unless the tile size is locked,
    // the tile size of every colour combination follows the media's unused part, and their tiles
    // are laid out anew for it (the user told where edited ones go), so that the tiles cut are
    // the ones the side panel shows.
    void FollowMediaTileSize(const std::function<void()>& change);
    // The tiles shown came without the tile size they were laid out with (a drawing file of an
    // earlier version): unless they are what a tiling takes now, the tile size is read off them,
    // per axis the length most of them have (the longest of those). True when it changed.
    bool TileSizeFromTiles();
    // The media's length along the feed and width across it as the roll size: "RollSizeX" lies
    // along the cutter's first axis, the length with "Rotate90" set, the width with it clear.
    void SetRollSize(double length, double width, bool rotate90);
    // The roll size and the tile size that go with a cutter set-up: a new model's media is as long
    // and wide as the model allows and the tile size follows it unless the user locked it; the
    // same media turned on the cutter's axes ("Rotate90" changed) keeps its length and width, and
    // so does the tile.
    struct MediaSizes {
        float roll[2];
        float tile[2];
    };
    MediaSizes MediaForCutter(bool newModel, double maxLength, double maxWidth, bool rotateBefore,
                              bool rotateAfter) const;
    // Takes those sizes, and lays out every combination's tiles for them (each keeps its own tile
    // size, turned with the media).
    void FollowCutter(bool newModel, double maxLength, double maxWidth, bool rotateBefore, bool rotateAfter);
    // "RollSizeX"/"RollSizeY" and "SegmSizeX"/"SegmSizeY": they belong with "Rotate90" and are
    // written with it and whenever the user changes them, so that a program that ends without a
    // word still leaves them in its axes.
    void WriteMediaSizes(cXmlStore& st, const MediaSizes& m) const;
    void StoreMediaSizes() const;
    // The media offset ("FolieOffsetX" along the feed, "FolieOffsetY" across it) in the roll size's
    // axes, so that the tile size is the media left past it.
    void SetMediaOffset(double along, double across, bool rotate90);
    void SetUnit(int32_t u) { metricsType = u; }
    int32_t GetUnit() const { return metricsType; }
    double ToUnit(double mm) const { return mm / UnitFactor(); }
    double FromUnit(double v) const { return v * UnitFactor(); }
    double UnitFactor() const;
    wxString GetUnitName() const;
    void SetExcludedObjectsEnabled(uint32_t v);
    double OffsetFromFirstTile(double v) const;
    void RetileOnExtentChange();
    void UsableScales(double& sx, double& sy) const;
    void SettleScales();
    bool ProportionalHeight(float& h) const;

    // ---- colour table ----
    // keepFlags 0 builds a fresh table with every colour active.
    void BuildColourTable(int keepFlags);
    // The colour table rebuilt after the selection was recoloured: a new colour leaves the
    // drawing's area as it was, and the user's tiles stay.
    void TakeRecolouredColours();
    // After a rebuild that kept the flags: the remembered combinations follow their colours.
    void FollowColourKeys(const std::vector<ColourEntry>& oldTable, uint64_t oldActive, bool oldShownKeyed);
    int MatchColours();
    uint64_t GetActiveColourKey() const;
    // The active colours can be told apart from every other combination by their key: none of them
    // lies past the 64 colours a key can name, or all colours are active (the first 64 alone are
    // then the ones without a key of their own). Weed lines, mark switches and remembered tiles
    // are kept only for such combinations.
    bool ActiveCombinationHasKey() const;
    // Whether these colours (by their places in the colour table) have a key of their own.
    bool CombinationHasKey(const std::array<uint64_t, 4>& colours) const;
    // The colours shown, by their places in the colour table (bit i of word i / 64 for entry i):
    // names every combination, those without a key of their own too.
    std::array<uint64_t, 4> ShownColourSet() const;
    // What the user is told when weed lines, marks or tile edits are refused for a combination
    // without a key.
    static const char* const kNoCombinationKeyText;
    // The colours shown have no key, so nothing made for them could be kept: true, and the user is
    // told, before such an edit is made.
    bool RefusedWithoutKey() const;
    int CountActiveColours() const;
    bool AllColoursActive() const;
    bool IsPartialColourFit() const;
    void UpdateColourSelection();
    void EnableAllColours();
    void BackupColours();
    void RestoreColours();
    bool IsLoaded() const { return colourCount != 0; }
    int HasStrokeEntry(const PathObject* o) const;

    // ---- tile layouts ----
    int RefreshTileLayouts(int mode);
    void ResetColourSelection();
    int StoreTileLayout(uint64_t key);
    int LoadTileLayout(uint64_t key);
    // Drops the remembered tiles; each combination keeps its weed lines.
    void ClearTileLayouts();
    // Drops the remembered layouts with their weed lines (a new drawing).
    void ForgetTileLayouts();
    void SwitchColourLayout();
    // Tiles that came back with the colours shown cover the area they were laid out for. Where the
    // area of these colours changed since (the fit area switched, marks placed or deleted, the
    // artwork turned), they are laid out anew, and the user is told when they held edits; a float's
    // step of difference (a mirror) only moves their outer edges onto the area's. True when they
    // were laid out anew.
    bool SettleShownTiles();
    // The tiles shown and every remembered combination's tiles mirrored with the artwork about
    // x = a / 2.
    void MirrorTileLayouts(float a);
    // Runs an edit of the drawing with the user's tiles kept where its area stays: the tiles shown
    // and every remembered combination's. Where the edit changes a combination's area its tiles
    // are laid out anew at once, and the user is told, once, where they held edits.
    // withShown: the tiles the colours shown had are looked at too once the edit is made (a
    // recolouring may leave those colours other than the ones shown after it).
    void KeepingTiles(const std::function<void()>& edit, bool withShown = false);
    // Runs a change of the drawing's scale or of the tile sizes (tileSize turns each remembered
    // combination's; the change sets the one shown): every combination whose tiles it changes
    // (every one with always: the overlap changed) has them laid out anew at once, and the user is
    // told, once, where they held edits.
    // told: says itself where edited tiles went. True when they did.
    bool RetileEveryCombination(const std::function<void()>& change,
                                const std::function<void(float size[2])>& tileSize = {}, bool always = false,
                                bool tell = true);
    // A drawing file saved with "Rotate90" the other way: the tile sizes of every combination turn
    // with the media, as a change of "Rotate90" turns them, and the user is told where that laid
    // the tiles out anew.
    void FollowSavedRotation(bool savedRotate90);
    static const char* const kSavedTurnedText;
    // A drawing saved with its tiles laid out for another overlap (mm) than the one set now: every
    // combination's tiles are laid out anew for the overlap the cut adds, and the user is told.
    void FollowSavedOverlap(const float saved[2]);
    // Every combination's tiles laid out anew after the drawing was read (tileSize, when given,
    // turns each one's tile size; without it the tiles are laid out at their own), the user told
    // with said when they changed.
    void RetileSavedDrawing(const std::function<void(float size[2])>& tileSize, const wxString& said);
    // Every combination's tiles with their tile sizes, to tell whether they changed.
    std::vector<float> EveryCombinationsTiles() const;
    static const char* const kSavedOverlapText;
    // A remembered combination's tiles before a change: its slot, and whether they held edits.
    struct CombinationTiles {
        int slot;
        bool edited;
    };
    std::vector<CombinationTiles> NoteCombinationTiles(bool withShown = false);
    // Each combination noted gets tiles for its area as it is after the change (all of them anew
    // with relayAll, at the tile sizes tileSize gives). True when tiles that held edits went.
    bool SettleCombinationTiles(const std::vector<CombinationTiles>& before, bool relayAll,
                                const std::function<void(float size[2])>& tileSize = {});
    // The area a remembered combination's colours cover, as showing them would give it.
    void CombinationArea(uint64_t key, float out[4]) const;
    void CombinationArea(const std::array<uint64_t, 4>& colours, uint64_t markKey, float out[4]) const;
    // The colours a slot's combination shows, by their places in the colour table.
    std::array<uint64_t, 4> SlotColours(const TileLayoutSlot& s) const;
    // Whether a slot holds the combination shown now.
    bool SlotIsShown(const TileLayoutSlot& s) const;
    // Runs fn with a remembered combination's tiles and tile size in the tile table; what fn leaves
    // there goes back into its slot, and the tiles and tile size shown come back.
    void OnSlotTiles(int k, const std::function<void()>& fn);
    // What the user is told when tiles that held edits were laid out anew for a new size.
    static const char* const kRetiledText;
    // Said for each combination that a re-tiling made one tile because the table cannot hold its
    // tiles; the colours of a combination's key, as "#rrggbb" each.
    static const char* const kOneTileText;
    // Another combination's tiles laid out larger than its tile size for want of room in the table.
    static const char* const kTilesTooLargeText;
    wxString CombinationColourNames(uint64_t key) const;
    wxString CombinationColourNames(const std::array<uint64_t, 4>& colours) const;
    void ToggleFitArea();
    // The size shown for the colours cut: with the fit area on the extent of the colours shown
    // (without the marks beside them), else the size.
    void ColourSizeFromTiles();
    // Every slot whose weed-line list starts at `from` starts at `to` instead.
    void ReplaceSlotWeedList(PathObject* from, PathObject* to);
    int AllocTileLayout(uint64_t k);
    int SaveTileLayout(uint64_t k);
    int RestoreTileLayout(uint64_t k);
    int FreeTileLayout(uint64_t k);
    // Frees a slot's buffers and its lists unless the current list or another slot uses them.
    void EmptyTileLayoutSlot(int k);
    // Index of the remembered layout for a colour key, -1 when there is none.
    int FindTileLayout(uint64_t key) const;
    // Index of the remembered layout of colours shown without a key of their own, -1 when none.
    int FindKeylessLayout(const std::array<uint64_t, 4>& colours) const;
    // The remembered layout of the colours shown now, by key or (without one) by the colours.
    int FindShownLayout() const;

    // ---- view mapping and zoom ----
    // Window pixels to document units and back. Window y grows with document y; the work area
    // flips. A zoom of 0 (nothing fitted yet) maps as 1.
    double DeviceToDocX(double x) const { return x / UsableZoom() * scaleX + viewOrigin[0]; }
    double DeviceToDocY(double y) const { return y / UsableZoom() * scaleY + viewOrigin[1]; }
    // Uses the fit's pixel factors, which a zoom leaves alone.
    double DocToDeviceX(double x) const { return (x - viewOrigin[0]) * pixelsPerUnit[0]; }
    double DocToDeviceY(double y) const { return (y - viewOrigin[1]) * pixelsPerUnit[1]; }
    double UsableZoom() const { return zoom != 0.0 ? zoom : 1.0; }
    // Corners (x0, y0) and (x1, y1) in window pixels, truncated toward zero, in that order.
    void DocToDeviceRect(int64_t out[4], double x0, double y0, double x1, double y1) const;
    // The four window coordinates in document units, in the given order (not reordered).
    std::array<float, 4> DeviceToDocRect(const int64_t r[4]);
    // Width and height of a dragged window rectangle in millimetres, into measuredSize.
    void MeasureRect(const int64_t r[4]);
    bool ZoomToRect(const int64_t r[4]);
    void PushView();
    // False when there is no earlier view.
    bool PopView();
    size_t CountViewHistory() const;

    // ---- selection and hit testing ----
    void SelectAll();
    void DeselectAll();
    void InvertSelection();
    void ClearSelection();
    long CountSelected() const;
    void UpdateSelectionBounds();
    void UpdateSelectionSize();
    // The main list, the mark list or a weed-line list; rect is read as given and rewritten.
    long SelectInRect(PathObject* list, float rect[4], int32_t mode);
    void ResetSelectionState();
    void ClearToolMode();
    int HitTestObject(const PathObject* o, const float p[2]) const;
    bool IsOnOutline(const PathObject* o, const float p[2]) const;
    int ProbeOutlineUp(const PathObject* o, const float p[2]) const;
    int FindObjectAt(PathObject** head, const float p[2]) const;
    uint8_t panelSizeMode = 0;

    // ---- rotation, mirroring, start nodes ----
    void RotateObjects(PathObject* list, double degrees);
    void TransformObjects(PathObject* list, const double m[3][3]);
    std::array<float, 2> TransformPoint(const float p[2]) const;
    void Mirror();
    void MirrorList(PathObject* list);
    // Every weed-line list of the drawing once: the current one and each one a remembered colour
    // combination keeps. Weed lines belong to the artwork, whichever colours are shown.
    void ForEachWeedLineList(const std::function<void(PathObject*)>& fn);
    // Rebuilds what derives from positions after a turn or a mirror.
    void RefreshAfterTransform();
    void RotateStartNodes(PathObject* list);
    void ShiftStartNode(PathObject* o);
    void BuildObjectWeedLines(PathObject* list);
    // The frame's commands without their window steps, shared with headless callers: the
    // quarter turn of the rotate command (a clockwise quarter on screen) and the mirror command.
    void RotateQuarterCommand();
    void MirrorCommand();
private:
    void RotateQuarter();
public:

    // ---- opening and saving ----
    int OpenFile(const wxString& path);
    bool ImportAside(const std::function<void(cDocument*)>& read);
    int OpenOrImport(bool first, bool second);
    int NormaliseImport();
    void MarkCompoundPaths();
    wxString OpenFileDialog(const wxString& wildcard);
    bool SaveAs();
    // The save dialog started in this folder with this name; the drawing is written where the user
    // says, a file of ours replaced only with the user's yes.
    bool SaveAsFrom(orvane::DialogStart start);
    void AddRecentFile();
    // After the recent files changed: "RecFile1" .. "RecFile5" stored, the menu built anew.
    void RecentFilesChanged();
    void StoreRecentFiles() const;
    void OpenUrl(const wxString& url);
    void OpenWithDefaultApp(const wxString& path);
    // Which reader filled the document last: "eps", "ov", "svg", "plt", "contour" (empty before).
    wxString lastImporter;

    // ---- ".ov" file ----
    int WriteDocument(const wxString& path);
    int RescueSave();

    // ---- unsaved edits ----
    // The drawing differs from what was opened or last saved (a change undone is none): what the
    // drawing file keeps (artwork, marks, weed lines, size, turn, tiles, the tiles of every colour
    // combination, colours), without the selection and what a pass of a cut leaves behind
    // (DrawingPrint.h).
    bool HasUnsavedEdits();
    // The drawing as it is now is what was opened or saved.
    void NoteDrawingSaved();
    // What the drawing's own file held when it was opened or saved here.
    orvane::FileStamp savedStamp;
    // Before the drawing is replaced or the program ends: true when it may go (nothing unsaved, or
    // saved now, or the user chose not to save); false when the user chose Cancel or the save did
    // not happen.
    bool ConfirmDropEdits();
    // Save: to the drawing's own ".ov" file when the title names one, else through the save dialog.
    bool SaveDrawing();
    // The user gave the drawing's changes up (Quit answered "Don't save") while files handed over
    // wait to be opened in its place: ConfirmDropEdits asks nothing more about these changes until
    // KeepEdits. The drawing still differs from its file: when no file opens in its place, the next
    // Quit asks again.
    void GiveUpEdits();
    void KeepEdits();
    // What the drawing does to follow the settings (tiles laid out anew for another cutter or the
    // media read from it) is no edit of the user's: a drawing without unsaved edits has none after.
    void FollowSettings(const std::function<void()>& change);
    // What only changes the view (the colours shown, and with them the tiles shown) is no edit
    // either: a drawing as opened or saved is so after it; one with changes keeps them.
    void ChangeView(const std::function<void()>& change);
    // Every colour shown again (the colour bar's "all colours"), as a view.
    void ShowAllColours();
    int ReadDocumentData(const wxString& path);
    // What ReadDocumentData would find, without reading it: 0 the file cannot be opened, 1 a data
    // block that reads (*holdsDrawing: its artwork has a path), 2 none, 3 one that is damaged, 4 a
    // drawing of ours that ends before its data block.
    int CheckDocumentData(const wxString& path, bool* holdsDrawing) const;
    static const char* const kDamagedBlockText;
    static const char* const kCutShortText;
    void WriteEps(const char* format, ...);
    void WriteObjectEps(PathObject* o, FILE* f);
    FILE* saveFile = nullptr;
    bool saveFailed = false;
    // The drawing file's bytes into w.
    bool WriteDrawing(ovfile::Writer& w, const std::function<void(int)>& progress);
    // The drawing as it was opened or last saved, in its two parts; empty before.
    std::shared_ptr<const DrawingPrint> savedArtwork, savedRest;
    // The drawing as it stood when its changes were given up (GiveUpEdits).
    std::shared_ptr<const DrawingPrint> givenUpArtwork, givenUpRest;

public:
    // Fields are public on purpose: the model's areas and the windows share this record.
    double rotationMatrix[3][3];
    uint32_t colourUserFlag[kMaxColours];
    int32_t colourCount = 0;
    uint8_t useLockedScale = 0;
    uint8_t recoloured = 0;
    uint8_t resizeProportionally = 0;
    uint8_t fitArea = 0;
    uint8_t dragFlag = 0;
    FILE* ovOutFile = nullptr;
    ViewState* viewHistoryHead = nullptr;
    ViewState* viewHistoryTail = nullptr;
    TileLayoutSlot* tileLayouts = nullptr;
    ColourEntry* colourTable = nullptr;
    ColourEntry* colourBackup = nullptr;
    double baseExtent = 0;
    double pixelsPerUnit[2] = {0, 0};
    double viewPixelsPerUnit[2] = {0, 0};
    double zoom = 0;
    double scaleX = 0, scaleY = 0;
    wxString jobInfo[7];
    int64_t jobNumber = 0;
    uint8_t contourCutRequest = 0;
    int32_t backupColourCount = 0;
    int32_t fileVersion = 0;
    std::vector<PathNode*>* removedNodes = nullptr;
    std::vector<PathObject*>* removedObjects = nullptr;
    // The texts of the language; with English they are read at the first GetText, from the
    // package LoadLanguage found (pendingTexts, while textsPending holds).
    mutable wxArrayString* languageTexts = nullptr;
    mutable std::shared_ptr<const cResourcePackage> pendingTexts;
    mutable bool textsPending = false;
    mutable std::mutex textsLock;
    float range[4] = {1, 1, 1, 1};
    float startControl[2] = {0, 0};
    wxString bundlePath;
    wxString dataFolder;
    cWeedlines* weedlines = nullptr;
    cRegMarks* regMarks = nullptr;
    cSegments* segments = nullptr;
    cMainFrameLink* mainFrame = nullptr;
    void* helpController = nullptr;         // owned by the GUI library through the frame link
    wxString fileName;
    wxString recentPath;
    int32_t useReadyMap = 0;
    uint8_t bIsExitOk = 0;
    float overlapX = 0, overlapY = 0;
    int32_t metricsType = 0;
    double scaleRatio = 0;
    double lastRotation = 0, rotation = 0;
    float workingBounds[4] = {1, 1, 1, 1};
    float scaleFactorX = 0, scaleFactorY = 0;
    wxString constantOpenFilePath, constantSaveFilePath;
    wxString recFile[5];
    wxString plotterName, manufacturer;
    wxString language;
    uint8_t sizeIsColourSize = 0;
    uint8_t panelChoice[3] = {0, 0, 0};
    int64_t rubberBand[4] = {0, 0, 0, 0};
    float viewRect[4] = {0, 0, 0, 0};
    float viewRectCopy[4] = {0, 0, 0, 0};
    float viewOrigin[4] = {0, 0, 0, 0};
    float fileRange[4] = {0, 0, 0, 0};
    float selectionBounds[4] = {0, 0, 0, 0};
    float size[2] = {0, 0};
    float segmSize[2] = {0, 0};          // the tile size of the combination shown
    // The tile size the user typed, or the media's where the user left the tile size to follow it
    // ("SegmSizeX", "SegmSizeY"): read at start before any drawing opens and stored whenever it
    // changes, it is the tile size of every combination laid out without one of its own. 0 until
    // "config.xml" or the user gives one.
    float typedTileSize[2] = {0, 0};
    float rollSize[2] = {0, 0};          // "RollSizeX", "RollSizeY"
    float rollBack[2] = {0, 0};          // "RollBackX", "RollBackY"
    float folieOffset[2] = {0, 0};       // the media offset on the roll size's axes (SetMediaOffset)
    float cuttingWidth[2] = {0, 0};      // what the cutter cuts on the roll size's axes, 0 none (SetCuttingWidth)
    double weedFrameDistans = 2.0;       // "WeedFrameDistans": the most a weed frame adds on each side
    float measuredSize[2] = {0, 0};
    float colourSize[2] = {0, 0};
    uint64_t modeWord1 = 0, modeWord2 = 0;
    uint64_t importFlag = 0;
    int32_t decimals = 2;
    int32_t partialColourFit = 0;
    int32_t colourRows = 0;
    uint32_t segmentLineMode = 0;
    uint8_t useMountingFrame = 0, useSignModules = 0;
    uint8_t lockedTilesize = 0;
    uint8_t busy = 0;
    uint8_t opening = 0;
    int openQueued = 0;
    // While one lives the drawing is being saved (IsSaving).
    struct SavingMark {
        int& count;
        explicit SavingMark(int& c) : count(c) { ++count; }
        ~SavingMark() { --count; }
    };
    // Saves under way, one inside another (a question's Save, its dialog, the write).
    int saving = 0;
    // Procedures under way (ProcedureMark).
    int procedures = 0;
    double initialMatrix[3][3];
    PathObject* objects = nullptr;
    PathObject* marks = nullptr;
    PathObject* weedLines = nullptr;
    PathObject* currentObject = nullptr;
    PathObject* extraObjects = nullptr;
    PathNode* currentNode = nullptr;
    PathNode* firstNode = nullptr;
    uint32_t nextObjectNumber = 0;
    uint64_t usedSlots = 0;
    // One past the highest remembered slot ever handed out (at most kWorkingSlot).
    mutable int reachedSlots = 0;
    void ReachSlot(int i) const
    {
        if (i < kWorkingSlot && i >= reachedSlots)
            reachedSlots = i + 1;
    }

    FrameFactory frameFactory;

    // ---- area fields (added per area below) ----
};
