// The export plug-in loaded by a fake drawing program: start-up, the export command with its
// faults, error mapping, reloads, and the hand-over of the file to Orvane.
#include "FakeHost.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string MakeTemp(const char* prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
    return mkdtemp(&tmpl[0]);
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

mode_t Mode(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

const std::vector<std::string> kTableAcquired = {
    "acquire SP Blocks Suite 2",          "acquire AI Menu Suite 1011", "acquire AI Unicode String Suite 1008",
    "acquire AI Action Manager Suite 1005", "acquire AI Undo Suite 1007",
};

// A user whose home folder holds a blank and a double quote, an Orvane that records its
// arguments, and the plug-in loaded into a fresh fake host.
class ExportPlugin : public testing::Test {
protected:
    void SetUp() override
    {
        root = MakeTemp("orvane-plugin");
        home = root + "/home \"quoted\" and blank";
        mkdir(home.c_str(), 0755);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        bin = root + "/bin";
        mkdir(bin.c_str(), 0755);
        setenv("ORVANE_BIN", WriteRecordingProgram(bin).c_str(), 1);
        std::string error;
        ASSERT_TRUE(host.Load(ORVANE_PLUGIN, &error)) << error;
    }
    void TearDown() override
    {
        host.Shutdown();
        std::string cmd = "rm -rf '" + root + "'";
        // The home folder's name holds a quote but no apostrophe, so this quoting holds.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Orvane's own idea of its hot folder, from the program's function.
    std::string ImportFolder() const { return std::string(orvane::ImportDir().fn_str()); }
    std::string ExportFile() const { return ImportFolder() + "/illustrator.ai"; }
    void StartedAndCleared()
    {
        ASSERT_EQ(host.Startup(), kNoErr);
        host.calls.clear();
    }

    std::string root, home, bin;
    FakeHost host;
};

// Runs first in this program: it is the first start-up to get past the suites, so it is the one
// that can see the plug-in bring up wxWidgets' base library.
TEST_F(ExportPlugin, AddMenuItemErrorIsReturnedAndTheToolkitStillStarts)
{
    bool before = wxAppConsole::GetInstance() != nullptr;
    host.addMenuItemError = FourCharError("MENU");
    EXPECT_EQ(host.Startup(), FourCharError("MENU"));
    EXPECT_TRUE(host.CallsStartingWith("SetItemCmd").empty());
    EXPECT_FALSE(host.PluginLoaded());
    EXPECT_TRUE(host.SuitesHeld().empty());
    EXPECT_EQ(host.blocksInUse, 0);
    if (!before) {
        EXPECT_NE(wxAppConsole::GetInstance(), nullptr);
    }
}

TEST_F(ExportPlugin, StartupAddsTheMenuItemAndShutdownGivesEverythingBack)
{
    ASSERT_EQ(host.Startup(), kNoErr);
    std::vector<std::string> acquired = host.CallsStartingWith("acquire");
    // The framework takes the blocks suite for the object itself, then the table in order.
    std::vector<std::string> expected = {"acquire SP Blocks Suite 2"};
    expected.insert(expected.end(), kTableAcquired.begin(), kTableAcquired.end());
    EXPECT_EQ(acquired, expected);
    EXPECT_EQ(host.CallsStartingWith("AddMenuItem"),
              std::vector<std::string>{"AddMenuItem key=sendtoov1 group=Print text=Send to Orvane Pro 1 options=0"});
    EXPECT_EQ(host.CallsStartingWith("SetItemCmd"),
              std::vector<std::string>{"SetItemCmd item=added char=0x31 modifiers=1"});
    EXPECT_GT(host.blocksInUse, 0);

    host.calls.clear();
    EXPECT_EQ(host.Update(), kNoErr);
    EXPECT_TRUE(host.calls.empty());

    EXPECT_EQ(host.Shutdown(), kNoErr);
    EXPECT_FALSE(host.PluginLoaded());
    EXPECT_TRUE(host.SuitesHeld().empty());
    EXPECT_EQ(host.blocksInUse, 0);
    EXPECT_EQ(host.badFrees, 0);
}

TEST_F(ExportPlugin, AMissingSuiteFailsStartupAndLeavesNothingBehind)
{
    for (const char* missing : {kSPBlocksSuite, kAIMenuSuite, kAIUnicodeStringSuite, kAIActionManagerSuite, kAIUndoSuite}) {
        SCOPED_TRACE(missing);
        FakeHost h;
        ASSERT_TRUE(h.Load(ORVANE_PLUGIN));
        h.missingSuites = {missing};
        EXPECT_EQ(h.Startup(), FourCharError("!SUI"));
        EXPECT_TRUE(h.CallsStartingWith("AddMenuItem").empty());
        EXPECT_FALSE(h.PluginLoaded());
        EXPECT_TRUE(h.SuitesHeld().empty());
        EXPECT_EQ(h.blocksInUse, 0);
    }
}

TEST_F(ExportPlugin, ExportCommandRunsTheHostCallsInOrder)
{
    struct Case {
        const char* name;
        int textCount;
        AIErr outlineError;
        bool outlineRuns, undoRuns, outlinedAtSave;
    };
    const Case cases[] = {
        {"no text", 0, kNoErr, false, false, false},
        {"text", 3, kNoErr, true, true, true},
        // The conversion failed: an undo now would take back the user's own last change.
        {"text, conversion fails", 2, FourCharError("OUTL"), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost h;
        ASSERT_TRUE(h.Load(ORVANE_PLUGIN));
        h.textCount = c.textCount;
        h.outlineError = c.outlineError;
        h.drawing = std::string("%!PS-Adobe-3.0\n%%Title: ") + c.name + "\n";
        ASSERT_EQ(h.Startup(), kNoErr);
        h.calls.clear();
        unlink((bin + "/argv.txt").c_str());

        EXPECT_EQ(h.Go(), kNoErr);

        std::string file = ExportFile();
        std::vector<std::string> expected = {
            "NewParamBlock",
            "SetStringUS name(0x6e616d65) " + file,
            "SetString frmt(0x66726d74) Adobe Illustrator Any Format Writer",
            "SetInteger crtr(0x63727472) 6",
            "SetInteger ext.(0x6578742e) 0",
            "SetInteger incl(0x696e636c) 0",
            "acquire AI Matching Art Suite 1007",
            "GetMatchingArt 12/0/0 15/0/0",
            "release AI Matching Art Suite 1007",
            "Play adobe_selectAll dialogs=3 no-params",
        };
        if (c.outlineRuns)
            expected.push_back("Play adobe_createOutline dialogs=3 no-params");
        expected.push_back("Play adobe_saveDocumentAs dialogs=3 params");
        if (c.undoRuns)
            expected.push_back("Undo");
        expected.push_back("DeleteParamBlock");
        EXPECT_EQ(h.calls, expected);
        EXPECT_TRUE(h.alerts.empty());

        EXPECT_EQ(h.savedPath, file);
        EXPECT_EQ(Read(file), h.drawing);
        EXPECT_EQ(h.outlinedAtSave, c.outlinedAtSave);
        EXPECT_FALSE(h.outlined) << "the open document keeps its text";
        EXPECT_FALSE(h.userEditUndone);

        std::vector<std::string> args;
        ASSERT_TRUE(ReadRecordedArguments(bin, &args));
        EXPECT_EQ(args, (std::vector<std::string>{bin + "/orvane", file}));
        EXPECT_EQ(h.Shutdown(), kNoErr);
        EXPECT_EQ(h.blocksInUse, 0) << "the match list goes back to the host";
    }
}

// Each failure tells the user once and starts nothing: ORVANE_BIN names no program here, so a
// launch attempt would show as a second alert.
TEST_F(ExportPlugin, FailuresAreReportedAndNothingIsLaunched)
{
    struct Case {
        const char* name;
        void (*inject)(FakeHost&);
        const char* alertStart;
        bool saveRuns;
    };
    const Case cases[] = {
        {"save fails", [](FakeHost& h) { h.saveError = FourCharError("DISK"); }, "The drawing could not be saved as", true},
        {"no document open", [](FakeHost& h) { h.drawing.clear(); }, "The drawing could not be saved as", true},
        {"save writes nothing", [](FakeHost& h) { h.saveWritesNothing = true; }, "The drawing could not be saved as", true},
        {"text query fails", [](FakeHost& h) { h.matchingArtError = FourCharError("MATC"); },
         "The drawing's text could not be looked up", false},
        {"no parameter block", [](FakeHost& h) { h.nullParamBlock = true; }, "The drawing program had no memory", false},
    };
    setenv("ORVANE_BIN", (root + "/no-such-program").c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost h;
        ASSERT_TRUE(h.Load(ORVANE_PLUGIN));
        c.inject(h);
        ASSERT_EQ(h.Startup(), kNoErr);
        h.calls.clear();
        // A previous export is waiting in the folder: it must never be handed over again.
        mkdir((home + "/.local").c_str(), 0700);
        mkdir((home + "/.local/share").c_str(), 0700);
        orvane::CreateUserDataDir(orvane::UserDataDir());
        { std::ofstream(ExportFile()) << "stale"; }

        EXPECT_EQ(h.Go(), kNoErr);
        ASSERT_EQ(h.alerts.size(), 1u);
        EXPECT_EQ(h.alerts[0].rfind(c.alertStart, 0), 0u) << h.alerts[0];
        EXPECT_EQ(h.CallsStartingWith("Play adobe_saveDocumentAs").size(), c.saveRuns ? 1u : 0u);
        if (c.saveRuns) {
            EXPECT_FALSE(Exists(ExportFile())) << "the stale export was removed before the save";
        }
        if (c.name == std::string("no parameter block")) {
            EXPECT_EQ(h.calls, (std::vector<std::string>{"NewParamBlock", "acquire AI User Suite 1", "ErrorAlert",
                                                         "release AI User Suite 1"}));
        }
        EXPECT_TRUE(h.CallsStartingWith("Undo").empty());
        EXPECT_FALSE(h.userEditUndone);
        EXPECT_EQ(h.Shutdown(), kNoErr);
        EXPECT_TRUE(h.SuitesHeld().empty());
    }
}

TEST_F(ExportPlugin, FailedLaunchIsReportedAfterTheSave)
{
    setenv("ORVANE_BIN", (root + "/no-such-program").c_str(), 1);
    StartedAndCleared();
    EXPECT_EQ(host.Go(), kNoErr);
    EXPECT_EQ(host.savedPath, ExportFile());
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_NE(host.alerts[0].find("Orvane could not be started"), std::string::npos) << host.alerts[0];
    EXPECT_NE(host.alerts[0].find("ORVANE_BIN"), std::string::npos) << host.alerts[0];

    // A program that cannot run is reported too, with the system's reason.
    std::string broken = bin + "/broken";
    { std::ofstream(broken) << "#!/no/such/interpreter\n"; }
    chmod(broken.c_str(), 0755);
    setenv("ORVANE_BIN", broken.c_str(), 1);
    host.alerts.clear();
    EXPECT_EQ(host.Go(), kNoErr);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_NE(host.alerts[0].find("No such file or directory"), std::string::npos) << host.alerts[0];
}

// The export waits for Orvane's word: a second start's exit status (0 when the running program
// took the drawing) or, from a first start, that its window is up. Anything else is an alert.
TEST_F(ExportPlugin, TheExportSaysWhenOrvaneDoesNotTakeTheDrawing)
{
    struct Case {
        const char* name;
        std::string script;        // empty: the program itself
        const char* program;
        const char* alert;         // empty: no alert
    } cases[] = {
        {"a program that ends at once with a failure", "", "/bin/false", "Orvane did not take it (it ended with status 1)."},
        {"a second start that handed the file over", "", "/bin/true", ""},
        {"a second start that gives up", "#!/bin/sh\nexit 3\n", nullptr, "Orvane did not take it (it ended with status 3)."},
        {"a program that is killed", "#!/bin/sh\nkill -9 $$\n", nullptr, "Orvane did not take it (it was ended by signal 9)."},
        // A first start: its window comes up and it goes on running.
        {"a first start that shows its window",
         "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/running.pid\"\nprintf 1 >&$ORVANE_READY_FD\nexec sleep 30\n", nullptr,
         ""},
    };
    StartedAndCleared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string program = c.program ? c.program : bin + "/script";
        if (!c.program) {
            { std::ofstream(program) << c.script; }
            chmod(program.c_str(), 0755);
        }
        setenv("ORVANE_BIN", program.c_str(), 1);
        host.alerts.clear();
        EXPECT_EQ(host.Go(), kNoErr);
        EXPECT_EQ(host.savedPath, ExportFile());
        if (!*c.alert) {
            EXPECT_TRUE(host.alerts.empty()) << host.alerts[0];
            continue;
        }
        ASSERT_EQ(host.alerts.size(), 1u);
        EXPECT_EQ(host.alerts[0], "The drawing was saved as\n" + ExportFile() + "\nbut " + c.alert);
    }
    // The first start still runs, on its own: no child of the drawing program.
    std::ifstream pidFile(bin + "/running.pid");
    pid_t running = 0;
    ASSERT_TRUE(pidFile >> running);
    EXPECT_EQ(kill(running, 0), 0);
    kill(running, SIGKILL);
}

// The export lands in the program's own Import folder even when HOME holds a blank and a quote,
// the folders are created private, and Orvane gets the path as one argument.
TEST_F(ExportPlugin, ExportFolderIsTheProgramsImportFolder)
{
    ASSERT_FALSE(Exists(home + "/.local"));
    StartedAndCleared();
    EXPECT_EQ(host.Go(), kNoErr);
    EXPECT_TRUE(host.alerts.empty()) << host.alerts[0];
    std::string file = ExportFile();
    EXPECT_EQ(file, home + "/.local/share/Orvane/Import/illustrator.ai");
    EXPECT_EQ(host.params[FourCharCode("name")], file);
    EXPECT_EQ(Mode(ImportFolder()), 0700u);
    EXPECT_EQ(Mode(std::string(orvane::UserDataDir().fn_str())), 0700u);
    std::vector<std::string> args;
    ASSERT_TRUE(ReadRecordedArguments(bin, &args));
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], file);

    // XDG_DATA_HOME moves the program's data folder, and the export follows it.
    std::string xdg = root + "/xdg data";
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    unlink((bin + "/argv.txt").c_str());
    EXPECT_EQ(host.Go(), kNoErr);
    EXPECT_EQ(ExportFile(), xdg + "/Orvane/Import/illustrator.ai");
    EXPECT_EQ(host.savedPath, ExportFile());
    ASSERT_TRUE(ReadRecordedArguments(bin, &args));
    EXPECT_EQ(args, (std::vector<std::string>{bin + "/orvane", ExportFile()}));
}

// A drawing program runs in the user's UTF-8 locale; a home folder with letters beyond ASCII
// then reaches Orvane byte for byte.
TEST_F(ExportPlugin, ExportFolderBeyondAsciiInAUtf8Locale)
{
    std::string saved = setlocale(LC_CTYPE, nullptr);
    if (!setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale";
    std::string zoe = root + "/Zo\xc3\xab's home";
    mkdir(zoe.c_str(), 0700);
    setenv("HOME", zoe.c_str(), 1);
    StartedAndCleared();
    EXPECT_EQ(host.Go(), kNoErr);
    EXPECT_TRUE(host.alerts.empty()) << host.alerts[0];
    std::string file = zoe + "/.local/share/Orvane/Import/illustrator.ai";
    EXPECT_EQ(host.savedPath, file);
    std::vector<std::string> args;
    ASSERT_TRUE(ReadRecordedArguments(bin, &args));
    EXPECT_EQ(args, (std::vector<std::string>{bin + "/orvane", file}));
    setlocale(LC_CTYPE, saved.c_str());
}

TEST_F(ExportPlugin, ExportFolderThatIsNoAbsolutePathStopsTheExport)
{
    // A relative folder would be taken from wherever the drawing program runs.
    setenv("HOME", "relative home", 1);
    StartedAndCleared();
    EXPECT_EQ(host.Go(), kNoErr);
    ASSERT_EQ(host.alerts.size(), 1u) << "no export, no launch";
    EXPECT_EQ(host.alerts[0].rfind("Orvane's Import folder could not be worked out", 0), 0u) << host.alerts[0];
    EXPECT_TRUE(host.CallsStartingWith("Play").empty());
    EXPECT_TRUE(host.savedPath.empty());
    EXPECT_EQ(host.CallsStartingWith("DeleteParamBlock").size(), 1u);
}

// Where the plug-in finds Orvane when ORVANE_BIN is not set: beside its own installation first,
// then on PATH, never in a relative PATH entry.
TEST_F(ExportPlugin, ProgramIsFoundBesideThePluginThenOnPath)
{
    unsetenv("ORVANE_BIN");
    std::string prefix = root + "/prefix";
    for (const char* d : {"", "/lib", "/lib/orvane", "/bin"})
        mkdir((prefix + d).c_str(), 0755);
    std::string copy = prefix + "/lib/orvane/libOrvaneExport.so";
    ASSERT_EQ(std::system(("cp '" + std::string(ORVANE_PLUGIN) + "' '" + copy + "'").c_str()), 0);
    std::string onPath = root + "/path";
    mkdir(onPath.c_str(), 0755);
    WriteRecordingProgram(onPath);
    std::string relative = root + "/cwd";
    mkdir(relative.c_str(), 0755);
    WriteRecordingProgram(relative);
    std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    char savedCwd[4096];
    ASSERT_NE(getcwd(savedCwd, sizeof savedCwd), nullptr);
    ASSERT_EQ(chdir(relative.c_str()), 0);

    FakeHost h;
    ASSERT_TRUE(h.Load(copy));
    ASSERT_EQ(h.Startup(), kNoErr);
    std::string installed = WriteRecordingProgram(prefix + "/bin");
    setenv("PATH", (".:" + onPath + ":/usr/bin:/bin").c_str(), 1);
    std::vector<std::string> args;

    EXPECT_EQ(h.Go(), kNoErr);
    ASSERT_TRUE(ReadRecordedArguments(prefix + "/bin", &args));
    EXPECT_EQ(args[0], installed);

    unlink(installed.c_str());
    EXPECT_EQ(h.Go(), kNoErr);
    ASSERT_TRUE(ReadRecordedArguments(onPath, &args));
    EXPECT_EQ(args[0], onPath + "/orvane");

    unlink((onPath + "/orvane").c_str());
    setenv("PATH", (".:cwd:" + onPath).c_str(), 1);
    h.alerts.clear();
    EXPECT_EQ(h.Go(), kNoErr);
    ASSERT_EQ(h.alerts.size(), 1u);
    EXPECT_NE(h.alerts[0].find("Orvane could not be started"), std::string::npos);
    EXPECT_FALSE(Exists(relative + "/argv.txt"));

    ASSERT_EQ(chdir(savedCwd), 0);
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(ExportPlugin, MessageMapsErrorsAndExceptions)
{
    StartedAndCleared();
    // An ai::Error from the host keeps its code and is reported.
    host.selectAllThrows = FakeHost::Throw::AiError;
    host.thrownCode = FourCharError("XYZW");
    EXPECT_EQ(host.Go(), FourCharError("XYZW"));
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_NE(host.alerts[0].find("'XYZW'"), std::string::npos) << host.alerts[0];
    EXPECT_EQ(host.CallsStartingWith("DeleteParamBlock").size(), 1u) << "the parameter block is not leaked";

    // Any other exception becomes CANT.
    host.selectAllThrows = FakeHost::Throw::Runtime;
    host.alerts.clear();
    EXPECT_EQ(host.Go(), kCantHappenErr);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_NE(host.alerts[0].find("'CANT'"), std::string::npos) << host.alerts[0];

    // Messages nobody handles are answered with 0, silently.
    host.calls.clear();
    EXPECT_EQ(host.Send("AI Notifier", "AI Notify"), kNoErr);
    EXPECT_EQ(host.Send(kCallerAIMenu, "AI Something"), kNoErr);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.Shutdown(), kNoErr);
    EXPECT_EQ(host.blocksInUse, 0);
}

TEST_F(ExportPlugin, UnloadAndReloadGiveBackAndRetakeTheSuites)
{
    ASSERT_EQ(host.Startup(), kNoErr);
    host.calls.clear();
    // A reload without an unload keeps what the plug-in holds.
    EXPECT_EQ(host.Reload(), kNoErr);
    EXPECT_TRUE(host.CallsStartingWith("acquire").empty());

    EXPECT_EQ(host.Unload(), kNoErr);
    EXPECT_EQ(host.SuitesHeld(), (std::map<std::string, int>{{"SP Blocks Suite 2", 1}})) << "only the object's memory";
    host.calls.clear();
    EXPECT_EQ(host.Reload(), kNoErr);
    EXPECT_EQ(host.CallsStartingWith("acquire"), kTableAcquired);
    EXPECT_TRUE(host.PluginLoaded());

    EXPECT_EQ(host.Go(), kNoErr);
    EXPECT_TRUE(host.alerts.empty());
    EXPECT_EQ(host.savedPath, ExportFile());
    std::vector<std::string> args;
    EXPECT_TRUE(ReadRecordedArguments(bin, &args));
    EXPECT_EQ(host.Shutdown(), kNoErr);
    EXPECT_TRUE(host.SuitesHeld().empty());
}

TEST(FourCharCodes, FirstCharacterInTheMostSignificantByte)
{
    struct Case {
        ai::uint32 packed, expected;
    };
    const Case cases[] = {
        {FourCharCode("name"), 0x6E616D65u}, {FourCharCode("frmt"), 0x66726D74u}, {FourCharCode("crtr"), 0x63727472u},
        {FourCharCode("ext."), 0x6578742Eu}, {FourCharCode("incl"), 0x696E636Cu}, {ai::uint32(kCantHappenErr), 0x43414E54u},
        {ai::uint32(kUnhandledMsgErr), 0x214D5347u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.packed, c.expected);
}

TEST(UnicodeStrings, PlatformTextMustBeWellFormed)
{
    EXPECT_EQ(ai::UnicodeString::FromPlatform("/home/Zoë/x").as_UTF8(), "/home/Zoë/x");
    for (const char* bad : {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        EXPECT_THROW(ai::UnicodeString::FromPlatform(bad), ai::Error);
    }
    ai::UnicodeString s("/a");
    s.append(ai::UnicodeString("/illustrator.ai"));
    EXPECT_EQ(s.as_Platform(), "/a/illustrator.ai");
}

}
