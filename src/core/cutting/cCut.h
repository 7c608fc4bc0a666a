// The cut-job controller: one object per cut, preview, length estimate or contour-cut run.
//
// The class is built in three areas, each with its own source files:
//   job control and job generation   cCut.cpp, CutJob.cpp
//   job preparation                  CutPrepare.cpp
//   cutting one tile (geometry)      CutTile.cpp, CutPath.cpp, CutKnife.cpp, BezierFlattener.cpp
// Keep each area's members inside its own block below so the areas grow independently.
#pragma once
#include <cstdint>
#include <memory>
#include <wx/thread.h>

class cDocument;
class cPlotter;
struct PathObject;
struct PathNode;

class cCut : public wxThreadHelper {
public:
    explicit cCut(cDocument* doc);
    ~cCut() override;
    cCut(const cCut&) = delete;
    cCut& operator=(const cCut&) = delete;

    cDocument* GetDocument() const { return document; }
    cPlotter* GetDevice() const { return device.get(); }

    // ==== job control and job generation ================================================
    wxThread::ExitCode Entry() override;




    // ==== job preparation ===============================================================




    // ==== cutting one tile ==============================================================




    // ==== fields shared by every area ====================================================
    cDocument* document = nullptr;
    std::unique_ptr<cPlotter> device;
};
