// A file handed over by a second start of the program while a cut job is going out to a network
// cutter: the running program takes it (the second start ends with status 0 and no word of the
// program ending), the job goes on undisturbed, and the file opens once the job is over.
#include "app/OrvaneApp.h"
#include "CutterFrameTest.h"
#include "RealInput.h"
#include "dialogs/cut/dlgcut.h"
#include "frame/cGui.h"
#include "GuiTestUtil.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/syscall.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string ReadText(const std::string& path)
{
    wxFFile f(path, "rb");
    wxString s;
    if (f.IsOpened())
        f.ReadAll(&s);
    return s.ToStdString();
}

TEST(HandOverDuringCut, TheFileHandedOverWhileAJobGoesOutOpensOnceTheJobIsOver)
{
    guitest::AssertsFailTheTest asserts;
    // A network cutter that takes nothing until the second start has ended: the job is still
    // going out while the file is handed over.
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    const int small = 4096;
    setsockopt(server, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(server, 4), 0);
    socklen_t length = sizeof at;
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&at), &length), 0);
    const int port = ntohs(at.sin_port);

    wxString oldTmp;
    wxGetEnv("TMPDIR", &oldTmp);
    const wxString data = guitest::CutterHome(
        {{"DeviceType", "8"}, {"TcpIp", "127.0.0.1"}, {"TcpPort", std::to_string(port)}, {"ShowFeedDialog", "0"}});
    // A sign of many dots: a job far larger than what the network holds on its way.
    const std::string dots = (data + "/dots.svg").ToStdString(), logo = (data + "/logo.pdf").ToStdString();
    {
        wxFFile f(dots, "wb");
        ASSERT_TRUE(f.IsOpened());
        wxString svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" height=\"300mm\" "
                       "viewBox=\"0 0 500 300\">\n";
        for (int i = 0; i < 1500; ++i)
            svg += wxString::Format("<circle cx=\"%d\" cy=\"%d\" r=\"4\" fill=\"#%06x\"/>\n", 9 + (i % 50) * 10,
                                    9 + (i / 50) * 10, (i % 3) * 0x7f0000 + 0x10);
        f.Write(svg + "</svg>\n");
    }
    ASSERT_TRUE(wxCopyFile(wxString(ORVANE_TEST_FIXTURES) + "/pdf/triangle.pdf", logo));

    OrvaneApp& app = wxGetApp();
    ASSERT_TRUE(app.CallOnInit());
    cGui* frame = dynamic_cast<cGui*>(wxWindow::FindWindowById(ID_MAINFRAME));
    ASSERT_NE(frame, nullptr);
    cDocument* doc = frame->GetDocument();
    ASSERT_EQ(doc->OpenFile(dots), 1);
    frame->RefreshAll();
    guitest::Pump(300);

    // The cutter's side: once the job's connection is there, the second start hands the PDF over;
    // when it has ended the cutter takes the whole job.
    std::atomic<bool> connected{false}, secondEnded{false};
    int status = -1;
    size_t received = 0;
    const std::string said = (data + "/second.txt").ToStdString();
    std::thread cutter([&] {
        pollfd p{server, POLLIN, 0};
        if (poll(&p, 1, 20000) != 1)
            return;
        const int c = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            return;
        connected = true;
        const pid_t second = guitest::Spawn({ORVANE_BIN, logo}, said);
        // This thread is not the window's: it waits on the second start's end itself, through a
        // descriptor that becomes readable when the process ends.
        const int ends = second > 0 ? int(syscall(SYS_pidfd_open, second, 0)) : -1;
        pollfd e{ends, POLLIN, 0};
        if (ends >= 0 && poll(&e, 1, 20000) == 1 && waitpid(second, &status, 0) == second)
            secondEnded = true;
        if (ends >= 0)
            close(ends);
        if (!secondEnded)
            guitest::Kill(second);
        char buffer[65536];
        for (;;) {
            pollfd q{c, POLLIN, 0};
            if (poll(&q, 1, 3000) != 1)
                break;
            const ssize_t n = read(c, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received += size_t(n);
        }
        close(c);
    });

    {
        guitest::MessageRecorder messages;
        guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [](dlgcut*) { return std::string(); });
        wxCommandEvent command(wxEVT_MENU, ID_CUT);
        command.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(command);
        cutter.join();
        close(server);
        for (const std::string& m : messages.shown)
            ADD_FAILURE() << "the job said: " << m;
        ASSERT_EQ(cut.shown.size(), 1u);
        ASSERT_TRUE(connected) << "the job went out";
    }
    EXPECT_GT(received, 100000u) << "the cutter took the job";
    ASSERT_TRUE(secondEnded) << "the second start hangs";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the second start was refused: " << ReadText(said);
    EXPECT_EQ(ReadText(said).find("ending"), std::string::npos) << ReadText(said);

    // Once the job is over the file handed over opens.
    guitest::Pump(20000, [&] { return doc->GetFileName() == wxString(logo); });
    EXPECT_EQ(doc->GetFileName(), wxString(logo));

    frame->Close(true);
    guitest::Pump(5000, [] { return wxWindow::FindWindowById(ID_MAINFRAME) == nullptr; });
    app.OnExit();
    wxSetEnv("TMPDIR", oldTmp);
}

}  // namespace
