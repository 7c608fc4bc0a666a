// A cutter on the file port with a file named as its port: Cut writes the whole job into that file,
// the same bytes the cutter would get, and counts its media; a file that cannot be written is told
// to the user, and no media counts as used.
#include "CutJobSupport.h"
#include "device/cPort.h"

#include <gtest/gtest.h>

#include <wx/dir.h>

using cutjob::CutFrame;
using cutjob::Fixture;
using cutjob::JobKeys;

namespace {

void Drawing(Fixture& f)
{
    f.Start();
    shapes::Rect(*f.doc, 0, 0, 40, 30);
    shapes::Rect(*f.doc, 60, 5, 90, 45);
    f.Finish();
}

TEST(FilePortJob, CutWritesTheWholeJobIntoTheNamedFile)
{
    for (const char* rotate : {"0", "1"}) {
        SCOPED_TRACE(std::string("Rotate90 ") + rotate);
        // The job as the temporary file of an unnamed file port holds it.
        std::string expected;
        {
            Fixture f(JobKeys({{"Rotate90", rotate}}));
            Drawing(f);
            cCut cut(f.doc.get());
            cut.ProcessJob();
            expected = Fixture::Output(cut);
        }
        ASSERT_NE(expected.find("PD"), std::string::npos);

        const wxString folder = testenv::MakeTempDir();
        const wxString named = folder + "/job.plt";
        Fixture f(JobKeys({{"Rotate90", rotate}, {"PortName", named.ToStdString()}, {"MediaFedAlong", "0"}}));
        CutFrame frame;
        f.doc->SetMainFrame(&frame);
        Drawing(f);
        {
            cCut cut(f.doc.get());
            EXPECT_TRUE(cut.Cut());
        }
        EXPECT_TRUE(frame.messages.empty()) << frame.messages[0];
        EXPECT_EQ(testenv::ReadFile(named.ToStdString()), expected);
        wxArrayString files;
        wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        EXPECT_EQ(files.size(), 1u) << "nothing but the job is left in the folder";
        EXPECT_GT(std::stod(porttest::ReadKey("MediaFedAlong").ToStdString()), 29.0) << "the job's media is used";
    }
}

// A batch that cuts nothing leaves the job in the named file. Its media moves (a page feed) wait in
// a hidden file beside it and go into the file ahead of the next job that cuts, in the same session
// or the next; its head moves alone go nowhere.
TEST(FilePortJob, MediaMovesThatCutNothingGoIntoTheFileWithTheNextJob)
{
    const wxString folder = testenv::MakeTempDir();
    const wxString named = folder + "/job.plt";
    const wxString moves = cPort::MovesPath(named);
    Fixture f(JobKeys({{"PortName", named.ToStdString()}}));
    Drawing(f);
    auto job = [&] {
        cCut cut(f.doc.get());
        cut.ProcessJob();
    };
    auto batch = [&](bool feed) {
        cPlotter p(f.doc.get());
        p.LoadDriverDefinition("Generic", "HP-GL cutter 600 mm");
        p.BeginJob();
        p.MoveToRaw(100, 0);
        if (feed)
            p.SendPageFeed();
        p.FinishJob();
    };
    job();
    const std::string first = testenv::ReadFile(named.ToStdString());
    ASSERT_NE(first.find("PD"), std::string::npos);
    batch(true);
    EXPECT_EQ(testenv::ReadFile(named.ToStdString()), first) << "the page feed leaves the job in the file";
    const std::string waiting = testenv::ReadFile(moves.ToStdString());
    EXPECT_EQ(waiting, "IN;PU4000,0;PG;PU;SP0;");
    batch(false);
    EXPECT_EQ(testenv::ReadFile(named.ToStdString()), first) << "head moves leave the job in the file";
    EXPECT_EQ(testenv::ReadFile(moves.ToStdString()), waiting) << "and add nothing to the moves waiting";
    batch(true);
    EXPECT_EQ(testenv::ReadFile(moves.ToStdString()), waiting + waiting) << "moves wait in their order";

    // The next job, after a restart of the program: the moves ahead of it, then the job.
    Fixture again{Fixture::OnDisk()};
    again.doc->rollSize[0] = again.doc->segmSize[0] = 600;
    again.doc->rollSize[1] = again.doc->segmSize[1] = 5000;
    Drawing(again);
    {
        cCut cut(again.doc.get());
        cut.ProcessJob();
    }
    const std::string next = testenv::ReadFile(named.ToStdString());
    EXPECT_EQ(next.compare(0, 2 * waiting.size(), waiting + waiting), 0) << next;
    EXPECT_NE(next.find("PD", 2 * waiting.size()), std::string::npos) << next;
    EXPECT_FALSE(wxFileExists(moves)) << "the moves are in the job's file now";
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 1u) << "nothing but the job is left in the folder";
}

TEST(FilePortJob, AFileThatCannotBeWrittenIsToldAndUsesNoMedia)
{
    const wxString folder = testenv::MakeTempDir();
    const wxString named = folder + "/no-such-folder/job.plt";
    Fixture f(JobKeys({{"PortName", named.ToStdString()}, {"MediaFedAlong", "12.5"}, {"FolieOffsetX", "12.5"}}));
    CutFrame frame;
    frame.answerYes = true;
    f.doc->SetMainFrame(&frame);
    Drawing(f);
    {
        cCut cut(f.doc.get());
        EXPECT_FALSE(cut.Cut());
    }
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_NE(frame.messages[0].find("could not be written to the file \"" + named.ToStdString() + "\""),
              std::string::npos)
        << frame.messages[0];
    EXPECT_NE(frame.messages[0].find("does not exist"), std::string::npos) << frame.messages[0];
    EXPECT_EQ(porttest::ReadKey("MediaFedAlong"), "12.5");
    EXPECT_EQ(porttest::ReadKey("FolieOffsetX"), "12.5");
    EXPECT_FALSE(wxDirExists(folder + "/no-such-folder"));
}

}  // namespace
