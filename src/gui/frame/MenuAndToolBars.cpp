// The menu bar and the two fixed tool bars: main (file and settings) and tools (tool modes, cut).
#include "frame/cGui.h"
#include "device/cPlotter.h"
#include "window/MenuModel.h"

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/stockitem.h>

#include <memory>

struct ToolSpec {
    int id;          // 0: a separator
    wxItemKind kind;
    const char* icon;
    long tip;
};

namespace {

const ToolSpec kMainTools[] = {
    {ID_OPEN, wxITEM_NORMAL, "open.png", 156},
    {ID_SAVEAS, wxITEM_NORMAL, "saveas.png", 157},
    {ID_PREVIEW, wxITEM_NORMAL, "preview.png", 161},
    {ID_JOBINFO, wxITEM_NORMAL, "writejobinfo.png", 277},
    {ID_PREFERENCES, wxITEM_NORMAL, "settings.png", 168},
    {0, wxITEM_SEPARATOR, nullptr, 0},
    {ID_HELP, wxITEM_NORMAL, "help.png", 39},
};

const ToolSpec kModeTools[] = {
    {10023, wxITEM_RADIO, "arrow.png", 152},
    {10024, wxITEM_RADIO, "segmtools.png", 147},
    {10025, wxITEM_RADIO, "zoomtools.png", 148},
    {10026, wxITEM_RADIO, "measuretools.png", 149},
    {10027, wxITEM_RADIO, "weedtools.png", 150},
    {10028, wxITEM_RADIO, "regmarktools.png", 151},
    {10029, wxITEM_RADIO, "specialtools.png", 154},
    {ID_CUT, wxITEM_NORMAL, "cutout.png", 153},
};

}  // namespace

void cGui::DeleteRetiredMenuBars()
{
    for (wxMenuBar* bar : retiredMenuBars)
        delete bar;
    retiredMenuBars.clear();
}

bool cGui::PlotterNameContains(const wxString& text) const
{
    return orvane::NameContains(plotterName, text);
}

void cGui::BuildMenuBar()
{
    // A menu handler may rebuild the bar (even more than once) while GTK still runs the
    // activation of one of its items: replaced bars are deleted only once the handler has
    // returned to the event loop, or with the frame.
    if (wxMenuBar* previous = GetMenuBar()) {
        retiredMenuBars.push_back(previous);
        if (retiredMenuBars.size() == 1)
            CallAfter([this] { DeleteRetiredMenuBars(); });
    }
    menuBar = new wxMenuBar();

    orvane::MenuInputs in;
    for (int i = 0; i < 5; ++i)
        in.recentFiles[i] = doc->recFile[i];
    in.plotterName = plotterName;
    in.manufacturer = manufacturer;
    std::shared_ptr<cPlotter> plotter;
    auto driver = [&]() -> cPlotter& {
        if (!plotter) {
            plotter = std::make_shared<cPlotter>(doc);
            plotter->LoadDriverDefinition(manufacturer, plotterName);
        }
        return *plotter;
    };
    in.sagaContourCut = [&] { return driver().IsSagaContourCut(); };
    in.kaxingContourCut = [&] { return driver().IsKaxingContourCut(); };
    in.brandMarkReading = [&] { return driver().ReadsBrandMarks(); };
#ifdef __WXOSX__
    wxApp::s_macAboutMenuItemId = wxID_ABOUT;
    wxApp::s_macHelpMenuTitleName = doc->GetText(60);
#endif
    for (const orvane::MenuSpec& m : orvane::BuildMenuModel(in, [this](long n) { return doc->GetText(n); })) {
        wxMenu* menu = new wxMenu();
        for (const orvane::MenuItemSpec& item : m.items) {
            if (item.id == 0)
                menu->AppendSeparator();
            else if (!item.caption.empty() || wxIsStockID(item.id))
                menu->Append(item.id, item.caption);
            else  // no language text loaded: the toolkit wants a label on an item of its own
                menu->Append(item.id, wxString::Format("%d", item.id));
        }
        // Without language texts the toolkit still wants menu titles.
        static const char* const fallback[] = {"File", "Edit", "Cut", "Settings", "Help"};
        size_t k = menuBar->GetMenuCount();
        menuBar->Append(menu, !m.title.empty() ? m.title : wxString(fallback[k < 5 ? k : 4]));
    }
    plotter.reset();
    SetMenuBar(menuBar);
}

wxAuiToolBar* cGui::FillToolBar(wxAuiToolBar* bar, const ToolSpec* tools, size_t count)
{
    // A bar that holds its tools already only takes the tool tips of the language now in use:
    // filled again, it would ask its pane for more room than the layout gave it.
    if (size_t(bar->GetToolCount()) == count) {
        for (size_t i = 0; i < count; ++i)
            if (tools[i].kind != wxITEM_SEPARATOR)
                bar->SetToolShortHelp(tools[i].id, doc->GetText(tools[i].tip));
        bar->Refresh();
        return bar;
    }
    bar->ClearTools();
    for (size_t i = 0; i < count; ++i) {
        const ToolSpec& t = tools[i];
        if (t.kind == wxITEM_SEPARATOR) {
            bar->AddSeparator();
            continue;
        }
        bar->AddTool(t.id, wxString(), doc->LoadResourceBitmap(wxString(), t.icon), doc->GetText(t.tip), t.kind);
    }
    bar->Realize();
    return bar;
}

wxAuiToolBar* cGui::BuildMainToolBar()
{
    wxAuiToolBar* bar = mainToolBar;
    if (!bar) {
        bar = new wxAuiToolBar(this, ID_MAINTOOLBAR, wxDefaultPosition, wxDefaultSize, 0);
        bar->SetToolBitmapSize(wxSize(48, 48));
    }
    return FillToolBar(bar, kMainTools, sizeof kMainTools / sizeof kMainTools[0]);
}

wxAuiToolBar* cGui::BuildToolsToolBar()
{
    wxAuiToolBar* bar = toolsToolBar;
    if (!bar)
        bar = new wxAuiToolBar(this, ID_TOOLSBAR, wxDefaultPosition, wxSize(43, -1), wxAUI_TB_VERTICAL);
    FillToolBar(bar, kModeTools, sizeof kModeTools / sizeof kModeTools[0]);
    bar->ToggleTool(ID_TOOL_SELECT + toolMode, true);
    bar->Realize();
    return bar;
}
