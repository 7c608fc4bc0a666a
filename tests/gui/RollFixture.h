// One roll of vinyl under one cutter, as a sign maker works it in the shown main window: the cutter
// on a serial line (a pseudo-terminal), on the network (127.0.0.1) or on the file port; a program
// that is quit and started again on the same settings; and the media as the cutter's bytes lay it
// out, every piece of work with its extent, for the whole life of the roll, restarts included.
#pragma once

#include "CutterFrameTest.h"
#include "LoopbackCutter.h"
#include "MediaModel.h"
#include "PtyCutter.h"
#include "RealInput.h"
#include "cutting/UnusedMedia.h"
#include "device/cPort.h"
#include "dialogs/cut/dlgcut.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/radiobut.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace roll {

enum class Link { kSerial, kNetwork, kFile };

struct Cutter {
    const char* name;
    const char* manufacturer;
    const char* model;
    Link link;
    bool rotate90;
    // On the file port: a file named by its full path, as a user sets it (each job replaces it, and
    // the cutter gets what it held after each job), instead of temporary files.
    bool namedFile = false;
};

// What the cutters of the roll answer: the media size (the roll as it is, in the cutter's own axes)
// and the brand's mark reading (the first mark at 10 mm, a 1 mm skew).
inline ptycutter::AnsweringPty::Replies Answers(bool rotate90, double along, double across)
{
    const long a = long(along * 40), b = long(across * 40);
    const std::string size = rotate90 ? "0,0," + std::to_string(a) + "," + std::to_string(b) + "\r\n"
                                      : "0,0," + std::to_string(b) + "," + std::to_string(a) + "\r\n";
    return {{"OH;", size}, {"GP;", "P1:400,400;P2:8400,400;P3:8400,6800;P4:440,6800;OVER;"}};
}

// Every message box, answered as the user of a walk does: the contour cut's note with OK, the mark
// question as asked for, a question whether to cut (or feed) past the media as asked for, whether
// new media is loaded as asked for, any other question with No (a question nobody expects would
// otherwise stop the walk); messages with OK. A box whose text holds showAsIs is shown as it is,
// for the test to answer with real input. What was shown is kept.
class Boxes : public wxModalDialogHook {
public:
    Boxes() { Register(); }
    ~Boxes() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        const std::string text = box->GetMessage().ToStdString();
        shown.push_back(text);
        if (std::getenv("ORVANE_ROLL_DEBUG"))
            std::fprintf(stderr, "    shown: %s\n", text.c_str());
        if (!showAsIs.empty() && text.find(showAsIs) != std::string::npos)
            return wxID_NONE;
        if (text.find("Nothing is left of this roll") != std::string::npos)
            ++usedUpQuestions;
        if (text.find("Make sure your design contains 4 corner") != std::string::npos)
            return wxID_OK;
        if (!(box->GetMessageDialogStyle() & wxYES_NO))
            return wxID_OK;
        if (text.find("Is the marks detected properly?") != std::string::npos)
            return marksFound ? wxID_YES : wxID_NO;
        if (text.find("Cut anyway?") != std::string::npos || text.find("Feed anyway?") != std::string::npos) {
            ++mediaQuestions;
            return cutPastTheMedia ? wxID_YES : wxID_NO;
        }
        if (text.find("Is new media loaded?") != std::string::npos) {
            ++newMediaQuestions;
            return newMedia ? wxID_YES : wxID_NO;
        }
        return wxID_NO;
    }
    void Exit(wxDialog*) override {}
    // Everything shown since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> t;
        t.swap(shown);
        return t;
    }
    std::string showAsIs;
    bool cutPastTheMedia = false;
    bool marksFound = true;
    bool newMedia = false;
    int mediaQuestions = 0;
    int newMediaQuestions = 0;
    int usedUpQuestions = 0;   // the roll counted as used up, asked before any job goes out
    std::vector<std::string> shown;
};

inline wxGenericProgressDialog* ShownProgress()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxGenericProgressDialog*>(w))
            if (p->IsShown())
                return p;
    return nullptr;
}

// Leaves a modal dialog as the user does without its buttons: with Escape, or with its close box;
// a dialog that stays is ended, so that the test goes on.
inline void Leave(wxDialog& d, bool escape)
{
    if (escape) {
        guitest::PointAt(&d);
        guitest::PressKey(WXK_ESCAPE);
    } else {
        d.Close();
    }
    guitest::Pump(2000, [&] { return !d.IsModal(); });
    if (d.IsModal())
        d.EndModal(0);
}

// Presses Cancel in the cut's progress dialog once the dialog is up and ready() says so, as the
// user does while a job goes out; pressed tells whether it came to that.
class CancelPress : public wxEvtHandler {
public:
    explicit CancelPress(std::function<bool()> ready) : ready(std::move(ready))
    {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            wxGenericProgressDialog* d = ShownProgress();
            if (!d || !this->ready())
                return;
            timer.Stop();
            pressed = true;
            wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
            press.SetEventObject(d);
            d->GetEventHandler()->ProcessEvent(press);
        });
        timer.Start(10);
    }
    bool pressed = false;

private:
    std::function<bool()> ready;
    wxTimer timer{this};
};

class Roll : public testing::Test {
protected:
    static constexpr double kAcross = 600;

    virtual Cutter TheCutter() const = 0;
    // The roll's length, mm.
    virtual double RollAlong() const { return 20000; }
    // The roll's width across the feed, mm.
    virtual double RollAcross() const { return kAcross; }
    // Keys on top of the cutter's, before the first start.
    virtual guitest::Keys ExtraKeys() const { return {}; }
    virtual wxString Drawing() const { return guitest::Fixture("gui/colours.svg"); }

    guitest::Keys CutterKeys() const
    {
        const Cutter c = TheCutter();
        guitest::Keys keys = guitest::RollKeys(c.manufacturer, c.model, c.rotate90, RollAlong(), RollAcross());
        keys.insert(keys.end(), {{"FolieOffsetX", "0"},
                                 {"FolieOffsetY", "0"},
                                 {"ShowFeedDialog", "0"},
                                 {"StepbyStepCutting", "0"},
                                 {"NumCopies", "1"},
                                 {"TileDistance", "2"},
                                 {"RollBackX", "0"},
                                 {"RollBackY", "0"},
                                 {"OptimizeData", "0"},
                                 {"LaserXOffset", "0"},
                                 {"LaserYOffset", "0"}});
        switch (c.link) {
        case Link::kSerial:
            keys.insert(keys.end(), {{"DeviceType", "1"}, {"PortName", serial->Slave()}});
            break;
        case Link::kNetwork:
            keys.insert(keys.end(), {{"DeviceType", "8"}, {"PortName", "TCPIP"}, {"TcpIp", "127.0.0.1"},
                                     {"TcpPort", std::to_string(network.back()->port)}});
            break;
        case Link::kFile:
            keys.insert(keys.end(), {{"DeviceType", "6"}});
            break;
        }
        return keys;
    }

    void SetUp() override
    {
        const Cutter c = TheCutter();
        serial = std::make_unique<ptycutter::AnsweringPty>(Answers(c.rotate90, RollAlong(), RollAcross()));
        network.push_back(std::make_unique<loopback::Listener>(loopback::Listener::kReadAll, 300,
                                                               Answers(c.rotate90, RollAlong(), RollAcross())));
        model = std::make_unique<media::Model>(c.rotate90 ? 0 : 1);
        wxGetEnv("TMPDIR", &oldTmp);
        guitest::Keys keys = CutterKeys();
        for (const auto& k : ExtraKeys())
            keys.push_back(k);
        home = guitest::CutterHome(keys);
        jobs = home + "/jobs";
        if (c.namedFile) {
            named = home + "/cutter.plt";
            ASSERT_TRUE(guitest::SetConfigKeys({{"PortName", named}}));
            // The program as a user runs it: its jobs go to the file named, nowhere else.
            cPort::UseTemporaryFiles(false);
        }
        Start();
    }
    void TearDown() override
    {
        Stop();
        if (TheCutter().namedFile)
            cPort::UseTemporaryFiles(true);
        wxSetEnv("TMPDIR", oldTmp);
    }

    // ---- the program ----
    // A fresh program on the stored settings, the drawing opened.
    void Start()
    {
        readKept = configBlocked;
        doc = std::make_unique<cDocument>();
        doc->InitDocument();
        frame = new cGui(nullptr, ID_MAINFRAME, wxString(), wxDefaultPosition, wxSize(900, 600),
                         wxDEFAULT_FRAME_STYLE, doc.get());
        frame->Show();
        frame->procedureWait = [](int) {};
        guitest::Pump(200);
        ASSERT_EQ(doc->OpenFile(Drawing()), 1);
        frame->RefreshAll();
    }
    // Quit as the user does: the frame's close, then the program's end.
    void Quit()
    {
        if (!doc)
            return;
        wxCommandEvent quit(wxEVT_MENU, ID_QUIT);
        quit.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(quit);
        guitest::Pump(3000, [] { return guitest::TopWindowOf<cGui>() == nullptr; });
        guitest::Pump(100);
        Stop();
    }
    void Restart()
    {
        Quit();
        Start();
    }
    void Menu(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(e);
    }
    wxTextCtrl* PanelField(int id) { return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(id, frame)); }
    // Picks the side panel's media offset (or the tile size) for its two fields.
    void PanelShowsOffset(bool offset)
    {
        const int id = offset ? 10056 : 10055;
        auto* radio = dynamic_cast<wxRadioButton*>(wxWindow::FindWindowById(id, frame));
        ASSERT_NE(radio, nullptr);
        radio->SetValue(true);
        wxCommandEvent pick(wxEVT_RADIOBUTTON, id);
        pick.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(pick);
    }
    // The side panel's offset field that holds the offset along the feed: the fields follow the
    // cutter's axes, X along the feed with "Rotate90", across the roll without.
    wxTextCtrl* AlongField() { return PanelField(TheCutter().rotate90 ? 10054 : 10053); }
    wxTextCtrl* AcrossField() { return PanelField(TheCutter().rotate90 ? 10053 : 10054); }
    // Types a media offset into the side panel as the user does, along the feed and across it,
    // and enters the two with Enter.
    void TypeOffset(double along, double across)
    {
        PanelShowsOffset(true);
        const bool r = TheCutter().rotate90;
        for (auto [id, value] : {std::pair{10054, r ? along : across}, std::pair{10053, r ? across : along}}) {
            wxTextCtrl* field = PanelField(id);
            ASSERT_NE(field, nullptr);
            field->SetValue(wxString::FromCDouble(value, 2));
        }
        wxTextCtrl* field = PanelField(10053);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, 10053);
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
    }

    // A sheet of along x across mm (a black rectangle), written into the home folder and opened in
    // place of the drawing.
    void OpenSheet(double along, double across)
    {
        const bool r = TheCutter().rotate90;
        const double w = r ? along : across, h = r ? across : along;
        const wxString path = home + wxString::Format("/sheet-%.0f-%.0f.svg", along, across);
        std::ofstream(std::string(path.utf8_str()))
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "mm\" height=\"" << h
            << "mm\" viewBox=\"0 0 " << w << " " << h << "\"><rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\""
            << h << "\" fill=\"#000000\"/></svg>\n";
        ASSERT_EQ(doc->OpenFile(path), 1);
        frame->RefreshAll();
    }
    // The media offset typed 5 mm before the roll's end as the cutter has the roll, and a test cut
    // there: it asks before it goes past the roll, or stays on it. Every piece so far is checked.
    void TestCutAtTheRollsEnd()
    {
        const double left = RollAlong() - model->Origin() / 40.0;
        TypeOffset(std::floor(left) - 5, 0);
        Take();
        boxes.Take();
        {
            guitest::InModal<dlgcut> testCut([&](dlgcut& d) {
                guitest::ClickButton(&d, ID_CUT_TESTCUT);
                guitest::ClickToEnd(d, ID_CUT_CLOSE);
            });
            Menu(ID_CUT);
        }
        Piece("a test pattern at the roll's end");
        const std::vector<std::string> said = boxes.Take();
        const bool asked = std::any_of(said.begin(), said.end(), [](const std::string& t) {
            return t.find("The test pattern reaches") != std::string::npos;
        });
        for (const media::Piece& p : model->pieces)
            EXPECT_TRUE(asked || p.along1 / 40.0 <= RollAlong() + 0.5)
                << p.what << " reaches " << p.along1 / 40.0 << " mm on a " << RollAlong()
                << " mm roll without a question";
    }

    // ---- the settings ----
    // "config.xml" cannot be written from now on (a full disk, a read-only home: the store writes
    // beside the file first, and a folder in that place makes the write fail), or can again.
    void BlockConfig(bool on)
    {
        const wxString blocker = home + "/config.xml.tmp";
        if (on)
            EXPECT_TRUE(wxMkdir(blocker));
        else
            EXPECT_TRUE(wxRmdir(blocker));
        configBlocked = on;
        readKept = readKept || on;
    }
    // Keys the user sets in other windows; while "config.xml" cannot be written the test's own
    // writes still go through.
    void SetKeys(const guitest::Keys& keys)
    {
        const wxString blocker = home + "/config.xml.tmp";
        if (configBlocked)
            wxRmdir(blocker);
        std::vector<std::pair<wxString, wxString>> k;
        for (const auto& kv : keys)
            k.emplace_back(kv.first, kv.second);
        EXPECT_TRUE(guitest::SetConfigKeys(k));
        if (configBlocked)
            wxMkdir(blocker);
    }

    // ---- the cutter ----
    // A network cutter of another kind from now on (the one before stays until the roll ends).
    loopback::Listener& NewNetworkCutter(loopback::Listener::Mode mode, int arg = 300)
    {
        TakeFromLink();
        network.push_back(std::make_unique<loopback::Listener>(mode, arg, Answers(TheCutter().rotate90, RollAlong(), RollAcross())));
        networkSeen = 0;
        SetKeys({{"TcpPort", std::to_string(network.back()->port)}});
        return *network.back();
    }
    // A serial cutter on a line of its own from now on (a cable pulled and put back).
    ptycutter::AnsweringPty& NewSerialCutter()
    {
        TakeFromLink();
        old.push_back(std::move(serial));
        serial = std::make_unique<ptycutter::AnsweringPty>(Answers(TheCutter().rotate90, RollAlong(), RollAcross()));
        serialSeen = 0;
        SetKeys({{"PortName", std::string(serial->Slave())}});
        return *serial;
    }
    // What the cutter received since the last look.
    std::string Take()
    {
        TakeFromLink();
        std::string got;
        got.swap(pending);
        return got;
    }
    // Keeps what the link brought since the last look for the next Take.
    void TakeFromLink()
    {
        switch (TheCutter().link) {
        case Link::kSerial: {
            const std::string all = serial->Settle();
            pending += all.substr(std::min(serialSeen, all.size()));
            serialSeen = all.size();
            break;
        }
        case Link::kNetwork: {
            // The port has written everything before it returns; the cutter has taken it then.
            const std::string all = network.back()->Settled();
            pending += all.substr(std::min(networkSeen, all.size()));
            networkSeen = all.size();
            break;
        }
        case Link::kFile: {
            if (TheCutter().namedFile) {
                // The file as the user finds it: one that changed since the last look goes to the
                // cutter whole, one that did not is not sent again.
                const std::string stamp = NamedFileStamp();
                if (!stamp.empty() && stamp != namedSeen) {
                    namedSeen = stamp;
                    std::string job = guitest::ReadBytes(named);
                    // It starts with the media moves that waited for it; those already read (below)
                    // are not read twice.
                    EXPECT_EQ(job.compare(0, movesSeen.size(), movesSeen), 0)
                        << "the media moves that waited are not ahead of the job in the file";
                    if (job.compare(0, movesSeen.size(), movesSeen) == 0)
                        job.erase(0, movesSeen.size());
                    movesSeen.clear();
                    pending += job;
                }
                // Media moves that cut nothing wait beside the file for the next job; the cutter gets
                // them ahead of it, so the media as the program counts it is read with them now.
                const wxString movesPath = cPort::MovesPath(named);
                const std::string moves = wxFileExists(movesPath) ? guitest::ReadBytes(movesPath) : std::string();
                if (moves.size() > movesSeen.size() && moves.compare(0, movesSeen.size(), movesSeen) == 0) {
                    pending += moves.substr(movesSeen.size());
                    movesSeen = moves;
                }
                break;
            }
            wxArrayString files;
            wxDir::GetAllFiles(jobs, &files);
            std::vector<std::pair<std::pair<long, long>, wxString>> fresh;
            for (const wxString& f : files) {
                if (seenFiles.count(f))
                    continue;
                seenFiles.insert(f);
                struct stat s;
                if (stat(f.utf8_str(), &s) == 0)
                    fresh.push_back({{long(s.st_mtim.tv_sec), long(s.st_mtim.tv_nsec)}, f});
            }
            // The file port writes one file per job, each closed before the next opens.
            std::sort(fresh.begin(), fresh.end());
            for (const auto& f : fresh)
                pending += guitest::ReadBytes(f.second);
            break;
        }
        }
    }
    // Reads what the cutter received since the last look as one piece of work; returns the bytes.
    std::string Piece(const std::string& what)
    {
        const std::string got = Take();
        model->Read(got, what);
        if (std::getenv("ORVANE_ROLL_DEBUG"))
            std::fprintf(stderr, "%s: %zu bytes, the cutter's origin %.2f mm, stored %s x %s (clear %s, fed %s): %s ... %s\n",
                         what.c_str(), got.size(), model->Origin() / 40, std::to_string(Stored("FolieOffsetX")).c_str(),
                         std::to_string(Stored("FolieOffsetY")).c_str(), std::to_string(Stored("MediaClearAlong")).c_str(),
                         std::to_string(Stored("MediaFedAlong")).c_str(), got.substr(0, 200).c_str(),
                         got.size() > 200 ? got.substr(got.size() - 200).c_str() : "");
        return got;
    }

    // A job stopped while it goes out, once `bytes` of it have reached the cutter: with Cancel in
    // the progress dialog, or by its link (a network cutter that goes away, a serial cable pulled;
    // the file port does not fail). The cutter is back whole afterwards. Returns the messages shown,
    // whether it came to the stop (a job the cutter took whole before Cancel was not stopped) and the
    // length of media the whole job was to cut, as its Cut dialog estimated it (mm from its start).
    struct JobStop {
        std::vector<std::string> said;
        bool stopped = true;
        double length = 0;
    };
    JobStop StopAJob(bool cancel, std::size_t bytes, int command)
    {
        std::unique_ptr<CancelPress> press;
        std::thread goes;
        std::atomic<bool> over{false};
        loopback::Listener* stalls = nullptr;
        const Link link = TheCutter().link;
        if (link == Link::kSerial) {
            if (cancel)
                serial->HoldAfter(bytes);
            else
                serial->HangUpAfter(bytes);
        } else if (link == Link::kNetwork) {
            stalls = &NewNetworkCutter(loopback::Listener::kFillsUp, int(bytes));
            if (!cancel)
                goes = std::thread([stalls, bytes, &over] {
                    while (!over && !stalls->WaitForBytes(bytes, 50)) {
                    }
                    if (!over)
                        stalls->Close();
                });
        }
        if (cancel)
            press = std::make_unique<CancelPress>([&] {
                return link == Link::kSerial    ? serial->Stopped()
                       : link == Link::kNetwork ? stalls->SoFar().size() >= bytes
                                                : true;
            });
        boxes.Take();
        double length = 0;
        {
            // Answered without being shown, the dialog cuts the copies stored.
            guitest::ModalRecorder<dlgcut> cut(ID_CUT_CUT, [&length](dlgcut* d) {
                long copies = 1;
                guitest::ConfigKey("NumCopies").ToLong(&copies);
                length = d->DryRunLength(int32_t(copies));
                return std::string();
            });
            Menu(command);
        }
        over = true;
        if (goes.joinable())
            goes.join();
        JobStop s;
        s.said = boxes.Take();
        s.stopped = !press || press->pressed;
        s.length = length;
        if (link == Link::kSerial) {
            serial->Release();
            if (!cancel)
                NewSerialCutter();
        } else if (link == Link::kNetwork) {
            NewNetworkCutter(loopback::Listener::kReadAll);
        }
        return s;
    }
    // The program in a process of its own on the same settings and display, opening the drawing
    // and cutting it (File > Cut), with these variables besides; its process id, or -1.
    pid_t StartTheProgram(const std::vector<std::string>& more)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back("ORVANE_TEST_CUT_FILE=" + std::string(Drawing().utf8_str()));
        env.insert(env.end(), more.begin(), more.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        char* argv[] = {&self[0], nullptr};
        pid_t program = -1;
        return posix_spawn(&program, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? program : -1;
    }
    // The program killed while a job goes out (a crash, a power cut, kill -9): this test's program
    // is quit, the program is started again in a process of its own on the same settings and cuts
    // the drawing (File > Cut), and is killed once `bytes` of the job have reached the cutter, which
    // stalls there (a serial line, the network). The cutter is back afterwards; the test starts its
    // own program again when it wants it. False when the job did not get that far.
    bool KillWhileAJobGoesOut(std::size_t bytes)
    {
        const Link link = TheCutter().link;
        if (link == Link::kFile)
            return false;
        Quit();
        loopback::Listener* slow = nullptr;
        if (link == Link::kNetwork)
            slow = &NewNetworkCutter(loopback::Listener::kFillsUp, int(bytes));
        else
            serial->HoldAfter(bytes);
        const pid_t program = StartTheProgram({});
        if (program < 0)
            return false;
        // Until the cutter has that much of the job, or the program has ended by itself.
        bool reached = false, ended = false;
        int status = 0;
        guitest::Pump(60000, [&] {
            reached = slow ? slow->SoFar().size() >= bytes : serial->Stopped();
            ended = !reached && waitpid(program, &status, WNOHANG) == program;
            return reached || ended;
        });
        if (!ended) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
        }
        if (slow)
            NewNetworkCutter(loopback::Listener::kReadAll);
        else
            serial->Release();
        return reached;
    }

    // The program killed with the Cut dialog open after `testCuts` test cuts (a crash, a power cut
    // while the user looks at the patterns): this test's program is quit, the program is started
    // again in a process of its own on the same settings, opens the Cut dialog (File > Cut), makes
    // the test cuts and is killed while the dialog stays open. The test starts its own program
    // again when it wants it. False when the test cuts were not made.
    bool KillWithTheCutDialogOpen(int testCuts)
    {
        Quit();
        const std::string done = std::string(home.utf8_str()) + "/test-cuts-made";
        std::remove(done.c_str());
        // A named file is replaced by each job of the other program: what it holds when that one
        // has ended is its last job, which the next look takes.
        const pid_t program =
            StartTheProgram({"ORVANE_TEST_TEST_CUTS=" + std::to_string(testCuts), "ORVANE_TEST_DONE=" + done});
        if (program < 0)
            return false;
        bool made = false, ended = false;
        int status = 0;
        guitest::Pump(60000, [&] {
            made = wxFileExists(wxString::FromUTF8(done));
            ended = !made && waitpid(program, &status, WNOHANG) == program;
            return made || ended;
        });
        if (!ended) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
        }
        return made;
    }
    // The named file's inode, size and time of its last change; empty without the file.
    std::string NamedFileStamp() const
    {
        struct stat st;
        if (stat(named.utf8_str(), &st) != 0)
            return std::string();
        return std::to_string(st.st_ino) + "/" + std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) +
               "." + std::to_string(st.st_mtim.tv_nsec);
    }

    // The part of a stopped job's message that says where the next job starts.
    std::string NextStartSaid()
    {
        return "The next job starts " + wxString::FromCDouble(Stored("FolieOffsetX"), 2).ToStdString() + " mm along";
    }

    // ---- what is stored ----
    // Where the unused media begins is in "config.xml", or, while the test keeps the file from
    // being written, in what the program keeps for the session.
    double Stored(const char* key)
    {
        if (readKept) {
            const UnusedMedia m = UnusedMedia::Stored();
            const std::map<std::string, double> kept = {{"FolieOffsetX", m.along},
                                                        {"FolieOffsetY", m.across},
                                                        {"MediaClearAlong", m.clearAlong},
                                                        {"MediaFedAlong", m.fedAlong},
                                                        {"MediaWorkAlong", m.workAlong},
                                                        {"MediaWorkAcrossFrom", m.workAcrossFrom}};
            auto k = kept.find(key);
            if (k != kept.end())
                return k->second;
        }
        double v = 0;
        guitest::ConfigKey(key).ToCDouble(&v);
        return v;
    }
    bool configBlocked = false;
    // What the session keeps is read until the program starts again: it stores what it kept at
    // the latest when it quits.
    bool readKept = false;
    // Where the media of the pieces read so far ends along the feed, steps from the roll's start.
    double UsedTo() const
    {
        double far = 0;
        for (const media::Piece& p : model->pieces)
            far = std::max(far, p.along1);
        return far;
    }
    // Millimetres from the cutter's origin past every piece so far.
    double UsedAlong() const { return std::max(0.0, (UsedTo() - model->Origin()) / 40.0); }
    // The first earlier piece that lies where the stored offset says the media is unused (beside
    // and behind the offset), described; empty when none. An offset placed beside work, nearer the
    // roll's edge than that work begins, leaves it where the stored record of the work names it:
    // a job there that would reach it is asked about.
    std::string OverStoredOffset()
    {
        const double along = model->Origin() + Stored("FolieOffsetX") * 40, across = Stored("FolieOffsetY") * 40;
        const double workFrom = Stored("MediaWorkAcrossFrom") * 40,
                     workTo = model->Origin() + Stored("MediaWorkAlong") * 40;
        auto known = [&](const media::Piece& p) {
            return across < workFrom && p.across0 >= workFrom - 1 && p.along1 <= workTo + 1;
        };
        for (const media::Piece& p : model->pieces)
            if (p.along1 - along > 1 && p.across1 - across > 1 && !known(p))
                return p.what + " (along " + std::to_string(p.along0 / 40) + ".." + std::to_string(p.along1 / 40) +
                       " mm, across " + std::to_string(p.across0 / 40) + ".." + std::to_string(p.across1 / 40) +
                       " mm) lies beyond the stored offset " + std::to_string(Stored("FolieOffsetX")) + " x " +
                       std::to_string(Stored("FolieOffsetY"));
        return std::string();
    }

    std::unique_ptr<cDocument> doc;
    cGui* frame = nullptr;
    std::unique_ptr<ptycutter::AnsweringPty> serial;
    std::vector<std::unique_ptr<ptycutter::AnsweringPty>> old;
    std::vector<std::unique_ptr<loopback::Listener>> network;
    std::unique_ptr<media::Model> model;
    Boxes boxes;
    wxString home, jobs, oldTmp;

private:
    void Stop()
    {
        if (!doc)
            return;
        if (cGui* f = guitest::TopWindowOf<cGui>()) {
            f->Destroy();
            guitest::Pump(100);
        }
        frame = nullptr;
        doc->SetMainFrame(nullptr);
        doc->ExitDocument();
        doc.reset();
    }
    std::size_t serialSeen = 0, networkSeen = 0;
    std::set<wxString> seenFiles;
    std::string pending;
    // The named file of the file port, its stamp when it was last read, and the media moves read
    // that wait beside it for the next job.
    wxString named;
    std::string namedSeen, movesSeen;
};

} // namespace roll
