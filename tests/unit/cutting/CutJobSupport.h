// Shared helpers of the cut-job tests: a document with drawings and tiles in millimetre units,
// a private "config.xml" for the file port, a recording frame and preview.
#pragma once

#include "../core/ShapeBuilder.h"
#include "../device/PortTestSupport.h"
#include "TestEnv.h"
#include "cFakeFrame.h"
#include "cutting/cCut.h"
#include "cutting/cPreviewSink.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"

#include <wx/filefn.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cutjob {

using Keys = porttest::Keys;

// The file port, the generic HP-GL cutter and the cut keys of a plain job; extra keys replace.
inline Keys JobKeys(const Keys& extra = {})
{
    Keys keys = {{"DeviceType", "6"},        {"Manufacturer", "Generic"}, {"PlotterName", "HP-GL cutter 600 mm"},
                 {"Rotate90", "0"},          {"OptimizeData", "0"},       {"UseSoftwareForceSpeed", "0"},
                 {"NumCopies", "1"},         {"TileDistance", "2"},       {"KnifeCompValue", "0"},
                 {"WeedFrame", "0"},         {"StackTiles", "0"},         {"SortTiles", "0"},
                 {"StepbyStepCutting", "0"}, {"SimulateSlowfeeding", "0"}, {"UsePerfectCut", "0"},
                 {"EndPosition", "0"},       {"ShowFeedDialog", "0"},     {"UseMountingFrame", "0"},
                 {"CutPage", "0"},           {"PathOverlap", "0"},        {"OverlapX", "0"},
                 {"OverlapY", "0"}};
    for (const auto& e : extra) {
        bool replaced = false;
        for (auto& k : keys)
            if (k.first == e.first) {
                k.second = e.second;
                replaced = true;
            }
        if (!replaced)
            keys.push_back(e);
    }
    return keys;
}

// A frame that records what the cut job shows and can press Cancel.
class CutFrame : public cFakeFrame {
public:
    void ProgressPulse(const wxString& message) override
    {
        ++pulses;
        if (!message.empty())
            pulseMessages.push_back(message.ToStdString());
    }
    bool ProgressWasCancelled() const override { return cancelWhen && cancelWhen(); }
    // Keeps the widest stack width and where the job ends along the media (its gap included).
    void RunCutStatusDialog(cPlotter*, const MediaUse& job, double width) override
    {
        feedDialog.push_back(width);
        feedDialog.push_back(job.alongEnd);
    }
    std::function<bool()> cancelWhen;
    std::vector<double> feedDialog;
    std::vector<std::string> pulseMessages;
    int pulses = 0;
};

// The preview as a list of moves ("M") and cuts ("C") in device millimetres.
class RecordingPreview : public cPreviewSink {
public:
    void AddMove(double x, double y) override { points.push_back({'M', x, y}); }
    void AddCut(double x, double y) override { points.push_back({'C', x, y}); }
    struct Point { char kind; double x, y; };
    std::vector<Point> points;
};

class Fixture {
public:
    explicit Fixture(const Keys& keys = JobKeys())
    {
        testenv::UseFreshHome();
        porttest::WriteConfig(keys);
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        doc->rollSize[0] = 600;
        doc->rollSize[1] = 5000;
        doc->segmSize[0] = 600;
        doc->segmSize[1] = 5000;
    }
    // A program started again on the settings as they are on disk.
    struct OnDisk {};
    explicit Fixture(OnDisk)
    {
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
    }
    ~Fixture()
    {
        doc->SetMainFrame(nullptr);
        doc->ExitDocument();
    }

    // Starts a drawing; add paths with shapes::Rect / shapes::Path, then call Finish.
    void Start() { shapes::StartList(*doc); }
    // Settles range, colours and scale as an import does, then makes one document unit one
    // millimetre and the whole range one tile.
    void Finish()
    {
        doc->NormaliseImport();
        doc->SetScaleX(1.0);
        doc->SetScaleY(1.0);
        const float* r = doc->GetRange();
        doc->size[0] = r[2] - r[0];
        doc->size[1] = r[3] - r[1];
        SetTiles({{r[0], r[1], r[2], r[3]}});
    }
    void SetTiles(const std::vector<std::array<float, 4>>& tiles)
    {
        cSegments* seg = doc->GetSegments();
        seg->SetTileCount(int64_t(tiles.size()));
        for (size_t i = 0; i < tiles.size(); ++i) {
            std::memcpy(seg->GetTileRects()[i], tiles[i].data(), sizeof(float) * 4);
            seg->GetTileFlags()[i] = 0;
        }
    }
    // A sheet printed for a contour cut: 100 x 70 mm with a mark in each corner, and a 50 x 30 mm
    // square to cut.
    void MarkedSheet()
    {
        Start();
        for (float x : {0.f, 95.f})
            for (float y : {0.f, 65.f})
                shapes::Rect(*doc, x, y, x + 5, y + 5);
        shapes::Rect(*doc, 25, 20, 75, 50);
        Finish();
    }
    // A range of the given size in millimetres with one rectangle at each corner.
    void Sheet(float w, float h)
    {
        Start();
        shapes::Rect(*doc, 0, 0, 10, 10);
        shapes::Rect(*doc, w - 10, h - 10, w, h);
        Finish();
    }

    // The bytes a pass wrote through the file port.
    static std::string Output(cCut& cut)
    {
        wxString path = cut.GetDevice()->GetPort()->GetTempPath();
        if (path.empty())
            return std::string();
        std::string bytes = testenv::ReadFile(path.ToStdString());
        wxRemoveFile(path);
        return bytes;
    }

    std::unique_ptr<cDocument> doc;
};

inline size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace cutjob
