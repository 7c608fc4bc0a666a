// Entry of the GUI tests: the real application object on the X display given by xvfb-run, a
// private HOME and temporary folder, and the resources of the build tree. Tests start the program with CallOnInit.
#include "app/OrvaneApp.h"
#include "GuiTestUtil.h"
#include "device/cPort.h"
#include "dialogs/DialogPattern.h"
#include "settings/cXmlStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdlib>
#include <fstream>

wxIMPLEMENT_APP_NO_MAIN(OrvaneApp);

namespace guitest {

wxString FreshHome()
{
    std::string tmpl = (wxFileName::GetTempDir() + "/orvane-gui-XXXXXX").ToStdString();
    wxString home = mkdtemp(&tmpl[0]);
    wxSetEnv("HOME", home);
    wxSetEnv("XDG_DATA_HOME", home + "/.local/share");
    return home + "/.local/share/Orvane";
}

wxString WriteConfigKeys(const std::string& keys)
{
    wxString dir = FreshHome();
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    std::ofstream(std::string((dir + "/config.xml").utf8_str()))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config>" << keys << "</Config>\n";
    return dir;
}

wxString ConfigKey(const wxString& key)
{
    cXmlStore st;
    return st.LoadFile(cXmlStore::GetConfigPath()) ? st.GetValue(key) : wxString("<no file>");
}

void ClickButton(wxWindow* window, int id)
{
    wxWindow* w = window ? window->FindWindow(id) : nullptr;
    if (!w) {
        ADD_FAILURE() << "no window " << id;
        return;
    }
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

void Pump(int milliseconds, const std::function<bool()>& done)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxStopWatch sw;
    while (sw.Time() < milliseconds) {
        if (loop)
            while (loop->Pending())
                loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (done && done())
            return;
        wxMilliSleep(5);
    }
}

}

int main(int argc, char** argv)
{
    // Line by line into a pipe too, so a crash still shows which test was running.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    testing::InitGoogleTest(&argc, argv);
    // What the tests leave in the temporary folder (homes, the file port's jobs, which the tests
    // read after the ports are gone) goes into one folder of this run, removed at its end.
    std::string run = (wxFileName::GetTempDir() + "/orvane-gui-run-XXXXXX").ToStdString();
    if (!mkdtemp(&run[0]))
        return 1;
    wxSetEnv("TMPDIR", wxString(run));
    cPort::KeepFiles(true);
    guitest::FreshHome();
    wxString res = ORVANE_TEST_RESOURCES;
    wxSetEnv("ORVANE_BUNDLE_DIR", res.BeforeLast('/'));
    int one = 1;
    char* args[] = {argv[0], nullptr};
    if (!wxEntryStart(one, args))
        return 1;
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    KeepWindowsPaintedWhilePortsWait();
    int rc = RUN_ALL_TESTS();
    wxEntryCleanup();
    wxFileName::Rmdir(wxString(run), wxPATH_RMDIR_RECURSIVE);
    return rc;
}
