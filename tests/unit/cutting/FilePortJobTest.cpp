// A cutter on the file port with a file named as its port: Cut writes the whole job into that file,
// the same bytes the cutter would get, and counts its media; a file that cannot be written is told
// to the user, and no media counts as used.
#include "CutJobSupport.h"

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
