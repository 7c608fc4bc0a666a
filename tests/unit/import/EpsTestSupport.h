// Shared helpers of the PostScript importer tests: a document with a recording frame, files
// written into a private folder, and a flat view of the objects the import made.
#pragma once
#include "document/cDocument.h"
#include "import/cEpsImport.h"

#include "TestEnv.h"
#include "cFakeFrame.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <string>
#include <vector>

namespace epstest {

struct Node {
    float x, y;
    bool straight;
};

struct Obj {
    uint64_t fill, stroke, flags;
    float bbox[4];
    float pounce[2];
    std::vector<Node> nodes;   // ring from the first node
};

inline std::vector<Node> Ring(const PathObject* o)
{
    std::vector<Node> v;
    const PathNode* n = o->firstNode;
    if (!n)
        return v;
    do {
        v.push_back({n->end[0], n->end[1], (n->flags & NODE_STRAIGHT) != 0});
        n = n->next;
    } while (n && n != o->firstNode && v.size() < 100000);
    return v;
}

struct Imported {
    cDocument doc;
    cFakeFrame frame;
    int dialect = 0;
    int64_t bodyOffset = 0;
    int64_t drawn = 0;
    std::vector<Obj> objects;

    Imported() { doc.SetMainFrame(&frame); }
    ~Imported() { doc.SetMainFrame(nullptr); }

    void Run(const std::string& path)
    {
        cEpsImport imp(&doc);
        imp.Import(wxString::FromUTF8(path));
        dialect = imp.GetDialect();
        bodyOffset = imp.GetBodyOffset();
        drawn = imp.GetDrawnCount();
        Collect();
    }
    void Collect()
    {
        objects.clear();
        for (PathObject* o = doc.GetObjects(); o; o = o->nextObject) {
            if (!o->firstNode)
                continue;
            Obj r{o->fillColour, o->strokeColour, o->flags, {}, {o->pounceValues[0], o->pounceValues[1]}, Ring(o)};
            for (int i = 0; i < 4; ++i)
                r.bbox[i] = o->bbox[i];
            objects.push_back(r);
        }
    }
    bool NothingFound() const
    {
        for (const std::string& m : frame.messages)
            if (m.rfind("Message: No objects could be found.", 0) == 0)
                return true;
        return false;
    }
    // The drawing's width and height in millimetres.
    std::array<double, 2> SizeMm() const
    {
        auto e = Extent();
        return {(e[2] - e[0]) * 25.4 / 72, (e[3] - e[1]) * 25.4 / 72};
    }
    std::array<float, 4> Extent() const
    {
        std::array<float, 4> e = {1e30f, 1e30f, -1e30f, -1e30f};
        for (const Obj& o : objects) {
            e[0] = std::min(e[0], o.bbox[0]);
            e[1] = std::min(e[1], o.bbox[1]);
            e[2] = std::max(e[2], o.bbox[2]);
            e[3] = std::max(e[3], o.bbox[3]);
        }
        return e;
    }
};

// Writes data as <fresh folder>/<name> and returns the path.
inline std::string WriteTemp(const std::string& name, const std::string& data)
{
    std::string dir = testenv::MakeTempDir("orvane-eps").ToStdString();
    std::string path = dir + "/" + name;
    testenv::WriteFile(path, data);
    return path;
}

// The marks' extent as Ghostscript draws them (without pictures when asked); false when gs is
// missing or draws nothing.
inline bool GhostscriptBox(const std::string& path, float box[4], bool withoutPictures = false)
{
    std::string cmd = std::string("gs -q -dSAFER -dNOPAUSE -dBATCH ") + (withoutPictures ? "-dFILTERIMAGE " : "") +
                      "-sDEVICE=bbox '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return false;
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, p))
        if (std::sscanf(line, "%%%%HiResBoundingBox: %f %f %f %f", &box[0], &box[1], &box[2], &box[3]) == 4)
            found = true;
    pclose(p);
    return found && (box[2] > box[0] || box[3] > box[1]);
}

// The drawing opens width x height millimetres, to a tenth of a millimetre.
inline void ExpectSizeMm(const Imported& im, double width, double height)
{
    auto mm = im.SizeMm();
    EXPECT_NEAR(mm[0], width, 0.1) << "width";
    EXPECT_NEAR(mm[1], height, 0.1) << "height";
}

// Each side of the drawing lies within the tolerance of Ghostscript's box of the file (drawn
// without its pictures when asked). Nothing is checked where gs is not installed.
inline void ExpectGhostscriptBox(const Imported& im, const std::string& path, double tolerance,
                                 bool withoutPictures = false)
{
    if (!wxFileExists("/usr/bin/gs"))
        return;
    float gs[4];
    ASSERT_TRUE(GhostscriptBox(path, gs, withoutPictures)) << "Ghostscript draws nothing of " << path;
    auto e = im.Extent();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(e[i], gs[i], tolerance) << "side " << i << " (Ghostscript " << gs[0] << " " << gs[1] << " "
                                            << gs[2] << " " << gs[3] << ", imported " << e[0] << " " << e[1] << " "
                                            << e[2] << " " << e[3] << ")";
}

inline constexpr uint64_t Rgb(unsigned r, unsigned g, unsigned b)
{
    return (uint64_t(r) & 0xff) | ((uint64_t(g) & 0xff) << 8) | ((uint64_t(b) & 0xff) << 16) | (uint64_t(2) << 24);
}

}
