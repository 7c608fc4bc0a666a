// A file-stream port whose port name is a file's full path: each job lands in that file whole. The
// file is replaced only once the job ended; a job that was stopped or failed leaves it as it was;
// a folder that is missing or a name that is a folder is a failure the user can be told, and no
// half-written file is left anywhere.
#include "PortTestSupport.h"
#include "TestEnv.h"
#include "device/cPort.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <vector>
#include <sys/stat.h>

using porttest::WriteConfig;

namespace {

// The names of the files in a folder, hidden ones too.
std::vector<std::string> FilesIn(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    std::vector<std::string> names;
    for (const wxString& f : files)
        names.push_back(f.AfterLast('/').ToStdString());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PortNamedFile, EachJobReplacesTheFileWhole)
{
    const wxString folder = testenv::MakeTempDir();
    const wxString named = folder + "/job.plt";
    WriteConfig({{"DeviceType", "6"}, {"PortName", named.ToStdString()}});
    {
        cPort port;
        port.OpenPort();
        ASSERT_FALSE(port.HasError());
        port.SendString("IN;PU400,800;");
        port.SendString("PD440,800;");
        port.SendNow();
        // While the job runs the named file is not there yet: nobody reads half a job.
        EXPECT_FALSE(wxFileExists(named));
        port.EndJob();
        EXPECT_FALSE(port.HasError());
        EXPECT_EQ(port.FileFailure(), "");
        EXPECT_EQ(port.JobReach().taken, 23u);
    }
    EXPECT_EQ(testenv::ReadFile(named.ToStdString()), "IN;PU400,800;PD440,800;");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"job.plt"});
    struct stat s;
    ASSERT_EQ(stat(named.fn_str(), &s), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(s.st_mode & 0777, 0666 & ~mask) << "a job file anyone may read as any file the user makes";

    // The next job replaces it, and while it runs the last job is still whole in the file.
    {
        cPort port;
        port.OpenPort();
        port.SendString("IN;PU0,0;");
        port.SendNow();
        EXPECT_EQ(testenv::ReadFile(named.ToStdString()), "IN;PU400,800;PD440,800;");
        port.EndJob();
        EXPECT_FALSE(port.HasError());
    }
    EXPECT_EQ(testenv::ReadFile(named.ToStdString()), "IN;PU0,0;");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"job.plt"});
}

TEST(PortNamedFile, AStoppedJobLeavesTheLastJobAsItWas)
{
    const wxString folder = testenv::MakeTempDir();
    const wxString named = folder + "/job.plt";
    ASSERT_TRUE(testenv::WriteFile(named.ToStdString(), "IN;PU1,1;"));
    WriteConfig({{"DeviceType", "6"}, {"PortName", named.ToStdString()}});
    {
        cPort port;
        port.OpenPort();
        port.SendString("IN;PD5,5;");
        port.SendNow();
        port.Abort();
        port.SendString("PD6,6;");
        port.EndJob();
    }
    EXPECT_EQ(testenv::ReadFile(named.ToStdString()), "IN;PU1,1;");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"job.plt"});
    // A port that goes away with its job still open ends it: the job is written whole.
    {
        cPort port;
        port.OpenPort();
        port.SendString("IN;PD7,7;");
    }
    EXPECT_EQ(testenv::ReadFile(named.ToStdString()), "IN;PD7,7;");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"job.plt"});
}

TEST(PortNamedFile, AFileThatCannotBeWrittenIsAFailureThatSaysWhy)
{
    const wxString folder = testenv::MakeTempDir();
    wxMkdir(folder + "/a-folder");
    struct Case {
        const char* name;
        wxString path;
        const char* why;
    } cases[] = {
        {"folder missing", folder + "/missing/job.plt", "does not exist"},
        {"a folder", folder + "/a-folder", "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig({{"DeviceType", "6"}, {"PortName", c.path.ToStdString()}});
        cPort port;
        port.OpenPort();
        EXPECT_TRUE(port.HasError());
        port.SendString("IN;PD5,5;");
        port.EndJob();
        EXPECT_TRUE(port.HasError());
        EXPECT_TRUE(port.NothingLeft()) << "nothing went anywhere: no media is used";
        EXPECT_NE(port.FileFailure().find(c.path), wxString::npos) << port.FileFailure();
        EXPECT_NE(port.FileFailure().find(c.why), wxString::npos) << port.FileFailure();
    }
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
    EXPECT_TRUE(wxDirExists(folder + "/a-folder"));
}

TEST(PortNamedFile, OnlyAFullPathOutsideTheDevicesNamesAFile)
{
    EXPECT_TRUE(cPort::NamesFile("/tmp/x/job.plt"));
    EXPECT_TRUE(cPort::NamesFile("/home/me/jobs/sign.hpgl"));
    EXPECT_TRUE(cPort::NamesFile("~/cutter.plt")) << "a path from the home folder";
    EXPECT_EQ(cPort::NamedFilePath("~/jobs/cutter.plt"), wxGetHomeDir() + "/jobs/cutter.plt");
    for (const char* name : {"", "TCPIP", "COM1", "job.plt", "jobs/job.plt", "~", "~me/job.plt", "/dev/ttyUSB0",
                             "/tmp/x/"})
        EXPECT_FALSE(cPort::NamesFile(name)) << name;
}

// A batch the device says cut nothing (head moves the user watches) leaves the last job in the file.
TEST(PortNamedFile, ABatchThatCutNothingLeavesTheLastJob)
{
    const wxString folder = testenv::MakeTempDir();
    const wxString named = folder + "/job.plt";
    ASSERT_TRUE(testenv::WriteFile(named.ToStdString(), "IN;PD5,5;"));
    WriteConfig({{"DeviceType", "6"}, {"PortName", named.ToStdString()}});
    {
        cPort port;
        port.OpenPort();
        port.SendString("IN;PU400,800;");
        port.LeaveNamedFile();
        port.EndJob();
        EXPECT_FALSE(port.HasError());
    }
    EXPECT_EQ(testenv::ReadFile(named.ToStdString()), "IN;PD5,5;");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"job.plt"});
}

}  // namespace
