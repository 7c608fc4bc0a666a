// A job saved with its tiles and opened again while Settings > Tiles sets another overlap: the cut
// adds the overlap at every inner edge, so the tiles are laid out anew for it and the window shows
// the tiles the job cuts, inside the cutter's width, with "Rotate90" set and clear. A job saved
// with the overlap set opens as it was.
#include "CutterFrameTest.h"
#include "ProgramSession.h"
#include "RealInput.h"
#include "dialogs/settings/SetupDialogs.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using guitest::ClickOn;
using guitest::Pump;

// A sign of 1000 x 1000 mm: squares of 80 mm in rows and columns.
std::string LargeSign()
{
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='1000mm' height='1000mm' viewBox='0 0 1000 1000'>";
    for (int x = 10; x < 1000; x += 100)
        for (int y = 10; y < 1000; y += 100)
            svg << "<rect x='" << x << "' y='" << y << "' width='80' height='80' fill='#202020'/>";
    svg << "</svg>";
    return svg.str();
}

// What message boxes said, without the question about changes not saved (answered Don't save: the
// drawing on screen is given up for the job opened).
std::vector<std::string> Said(const guitest::Boxes& boxes)
{
    std::vector<std::string> said;
    for (const std::string& t : boxes.said)
        if (t.find("Save the changes to") == std::string::npos)
            said.push_back(t);
    return said;
}

class ReopenedTiles : public guitest::CutterFrameTest, public testing::WithParamInterface<bool> {
protected:
    // The Generic 600 mm cutter on a 100 m roll; tiles 580 mm across.
    Keys ExtraKeys() const override
    {
        const bool r = GetParam();
        return {{"Manufacturer", "Generic"},
                {"PlotterName", "HP-GL cutter 600 mm"},
                {"Rotate90", r ? "1" : "0"},
                {"RollSizeX", r ? "100000" : "600"},
                {"RollSizeY", r ? "600" : "100000"},
                {"SegmSizeX", r ? "5000" : "580"},
                {"SegmSizeY", r ? "580" : "5000"}};
    }
    // How far across the roll the job cuts, in mm.
    double Across(const std::string& job)
    {
        const std::vector<double> e = guitest::CutExtent(job);
        return GetParam() ? e[3] - e[1] : e[2] - e[0];
    }
    // Settings > Tiles through the side panel's tile button: the overlap typed, OK clicked.
    void SetOverlap(const char* mm)
    {
        guitest::InModal<dlgsegment> run([mm](dlgsegment& d) {
            guitest::TypeInto(d.FindWindow(ID_SEGMENT_OVERLAPX), mm);
            guitest::ClickToEnd(d, ID_SEGMENT_OK);
        });
        ClickOn(wxWindow::FindWindowById(10051, frame));
        Pump(3000, [&] { return run.entered && !guitest::TopWindowOf<dlgsegment>(); });
        Pump(200);
        ASSERT_EQ(run.entered, 1) << "the tiling dialog did not open";
    }
};

TEST_P(ReopenedTiles, AJobLaidOutForAnotherOverlapIsLaidOutAnewForTheOneSet)
{
    const wxString sign = home + "/sign.svg", job = home + "/job.ov";
    ASSERT_TRUE(wxFFile(sign, "wb").Write(LargeSign()));
    Open(sign);
    ASSERT_GT(Tiles().size(), 1u);
    const std::string plain = CutJob();
    ASSERT_FALSE(plain.empty());
    EXPECT_LE(Across(plain), 600) << "the cutter's width";
    ASSERT_TRUE(doc.WriteDocument(job));

    SetOverlap("20");
    ASSERT_FLOAT_EQ(doc.GetSegments()->GetOverlap()[0], 20);
    const auto laidOut = Tiles();
    ASSERT_NE(laidOut, std::vector<std::vector<float>>()) << "tiles for the overlap";
    const std::string overlapped = CutJob();
    ASSERT_FALSE(overlapped.empty());
    EXPECT_LE(Across(overlapped), 600);

    // The same job as a program of the version before wrote it, which did not keep the overlap its
    // tiles were laid out with: the overlap block, written last, taken off.
    const wxString older = home + "/older.ov";
    {
        std::string bytes = guitest::ReadBytes(job);
        ASSERT_GT(bytes.size(), 16u);
        ASSERT_EQ(bytes.substr(bytes.size() - 16, 4), "OVTO");
        bytes.resize(bytes.size() - 16);
        ASSERT_TRUE(wxFFile(older, "wb").Write(bytes.data(), bytes.size()));
    }

    // The job saved without the overlap, opened twice, and the older file: the tiles shown are the
    // ones the overlap gives, the user is told, and the cut is the cut of those tiles, inside the
    // cutter's width.
    for (const wxString& file : {job, job, older}) {
        SCOPED_TRACE(file.ToStdString());
        guitest::Boxes told;
        told.editsAnswer = wxID_NO;
        Open(file);
        EXPECT_EQ(Tiles(), laidOut) << "the window shows the tiles the job cuts";
        const std::string cut = CutJob();
        EXPECT_LE(Across(cut), 600) << "the cutter's width";
        EXPECT_TRUE(cut == overlapped) << "the cut of the tiles shown";
        const std::vector<std::string> said = Said(told);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("laid out for an overlap of 0.00 mm x 0.00 mm"), std::string::npos) << said[0];
    }

    // Saved with the overlap set, it opens as it was, and says nothing.
    ASSERT_TRUE(doc.WriteDocument(job));
    guitest::Boxes told;
    told.editsAnswer = wxID_NO;
    Open(job);
    EXPECT_TRUE(Said(told).empty()) << Said(told).front();
    EXPECT_EQ(Tiles(), laidOut);
    EXPECT_TRUE(CutJob() == overlapped);
}

INSTANTIATE_TEST_SUITE_P(Rotate90, ReopenedTiles, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Set" : "Clear"; });

}  // namespace
