// Where a cut job hands its moves and cuts when it runs as a preview. The preview window
// implements it; headless tests record with it. Points are device millimetres, the pen
// position the cutter device reports after each move or cut, in call order.
#pragma once

class cPreviewSink {
public:
    virtual ~cPreviewSink() = default;
    // A tool-up move to (x, y).
    virtual void AddMove(double x, double y) = 0;
    // A tool-down cut to (x, y).
    virtual void AddCut(double x, double y) = 0;
    // What the pass measured of the job once it has handed over every move and cut, the figures
    // the cut itself tells: the media it feeds (mm along the feed, from where it starts) and how
    // far its cuts reach across the media (mm from the cutter's origin).
    virtual void SetJobFigures(double feed, double across)
    {
        (void)feed;
        (void)across;
    }
};
