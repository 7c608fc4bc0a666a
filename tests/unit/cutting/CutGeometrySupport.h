// Shared rig of the cut-geometry tests: a document, a cut job whose device is the generic HP-GL
// cutter on the file port, the bytes it sends, and those bytes as readable moves and cuts.
#pragma once

#include "../device/PlotterTestSupport.h"
#include "TestEnv.h"
#include "cutting/cCut.h"
#include "cutting/cPreviewSink.h"
#include "cutting/cSegments.h"
#include "device/cPlotter.h"
#include "document/cDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace cuttest {

// The preview's side of the hand-over, as text: "M x,y" and "C x,y" in device millimetres.
class RecordingSink : public cPreviewSink {
public:
    void AddMove(double x, double y) override { Add('M', x, y); }
    void AddCut(double x, double y) override { Add('C', x, y); }
    std::string text;
    long moves = 0, cuts = 0;

private:
    void Add(char kind, double x, double y)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%c%g,%g", text.empty() ? "" : " ", kind, x, y);
        text += buf;
        (kind == 'M' ? moves : cuts)++;
    }
};

// The pen moves of an HP-GL stream in millimetres (40 steps per millimetre): "M x,y" for each
// PU pair, "C x,y" for each PD pair, blank-separated.
inline std::string Moves(const std::string& bytes)
{
    std::string out;
    std::regex cmd("(PU|PD)([-0-9.,]+);");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), cmd); it != std::sregex_iterator(); ++it) {
        std::string nums = (*it)[2];
        char kind = (*it)[1] == "PU" ? 'M' : 'C';
        std::size_t pos = 0;
        while (pos < nums.size()) {
            std::size_t comma = nums.find(',', pos);
            std::size_t next = nums.find(',', comma + 1);
            double x = std::stod(nums.substr(pos, comma - pos)) / 40.0;
            double y = std::stod(nums.substr(comma + 1, next == std::string::npos ? next : next - comma - 1)) / 40.0;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s%c%g,%g", out.empty() ? "" : " ", kind, x, y);
            out += buf;
            pos = next == std::string::npos ? nums.size() : next + 1;
        }
    }
    return out;
}

// What the knife does in an HP-GL stream: tool-down moves that go nowhere, and the places
// (millimetres) where a cut turns back by more than 160 degrees with one of its two legs 0.3 mm
// or shorter.
struct KnifeWalk {
    long zeroCuts = 0;
    std::vector<std::pair<double, double>> reversals;
};
inline KnifeWalk WalkKnife(const std::string& bytes)
{
    KnifeWalk w;
    std::regex cmd("(PU|PD)(-?[0-9]+),(-?[0-9]+)");
    long at[2] = {0, 0};
    double last[2] = {0, 0}, lastLen = 0;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), cmd); it != std::sregex_iterator(); ++it) {
        long p[2] = {std::stol((*it)[2]), std::stol((*it)[3])};
        if ((*it)[1] == "PD") {
            double leg[2] = {(p[0] - at[0]) / 40.0, (p[1] - at[1]) / 40.0};
            double len = std::hypot(leg[0], leg[1]);
            if (len == 0) {
                ++w.zeroCuts;
                continue;
            }
            if (lastLen > 0 && std::min(len, lastLen) <= 0.3 &&
                leg[0] * last[0] + leg[1] * last[1] < std::cos(160.0 * M_PI / 180.0) * len * lastLen)
                w.reversals.push_back({at[0] / 40.0, at[1] / 40.0});
            last[0] = leg[0];
            last[1] = leg[1];
            lastLen = len;
        } else {
            lastLen = 0;
        }
        at[0] = p[0];
        at[1] = p[1];
    }
    return w;
}

class CutRig {
public:
    // scale: document units per millimetre on both axes.
    explicit CutRig(double scale = 1.0)
    {
        plottertest::WriteFilePortConfig({{"Manufacturer", "Generic"}, {"PlotterName", "HP-GL cutter 600 mm"}});
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        doc->SetScaleX(scale);
        doc->SetScaleY(scale);
        const float range[4] = {0, 0, 1000, 1000};
        doc->SetRange(range);
        cut = std::make_unique<cCut>(doc.get());
        cut->GetDevice()->LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
        // A job state as a pass leaves it before its first tile: one device millimetre per
        // millimetre, origin at the document's zero, no direction yet, one lap, no extras.
        cut->mmPerUnitX = cut->mmPerUnitY = 1.0 / scale;
        for (float& v : cut->entryOrigin)
            v = 0;
        cut->startOffsetX = cut->startOffsetY = 0;
        cut->SetLastDirection(-123.0);
        cut->NumLaps = cut->NumLapsPassMarken = 1;
        cut->KnifeCompValue = 0;
        cut->PathOverlap = 0;
        cut->WeedFrame = false;
        cut->Rotate90 = false;
        cut->UsePerfectCut = false;
        cut->SortPaths = false;
        cut->MountingFrameSize = 0;
        cut->tempWeedFrameDistans = 0;
        cut->previewMode = cut->countMode = cut->counting = false;
        cut->segmentJob = false;
        cut->selectionOnly = 0;
        cut->abort = false;
        const float tile[4] = {0, 0, 1000, 1000};
        std::copy(tile, tile + 4, cut->currentTile);
        cut->penUp = true;
        cut->currentObject = nullptr;
        cut->tileRects = doc->GetSegments()->GetTileRects();
        cut->tileFlags = doc->GetSegments()->GetTileFlags();
    }
    ~CutRig()
    {
        cut.reset();
        doc->ExitDocument();
    }

    // Runs ops inside one device job; the bytes the cutter received.
    template <class Ops>
    std::string Bytes(Ops ops)
    {
        return plottertest::Capture(*cut->GetDevice(), [&](cPlotter&) { ops(*cut); });
    }
    // The same as moves and cuts in millimetres.
    template <class Ops>
    std::string Run(Ops ops)
    {
        return Moves(Bytes(ops));
    }
    // Preview mode: what the preview receives (the device is silenced).
    template <class Ops>
    std::string Preview(Ops ops)
    {
        sink = RecordingSink();
        cut->previewMode = true;
        cut->previewWindow = &sink;
        cut->GetDevice()->StopOutput();
        ops(*cut);
        return sink.text;
    }

    std::unique_ptr<cDocument> doc;
    std::unique_ptr<cCut> cut;
    RecordingSink sink;
};

} // namespace cuttest
