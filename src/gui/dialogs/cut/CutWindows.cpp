// The main frame's hand-overs to the cut job's windows: the preview and the after-cut feed dialog.
#include "dialogs/cut/dlg_Preview.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "frame/cGui.h"

cPreviewSink* cGui::CreatePreview(wxWindow* parent, double lengthY, double lengthX)
{
    ClosePreviewWindow();
    auto* preview = new dlg_Preview(parent ? parent : this, "", wxDefaultPosition, wxDefaultSize,
                                    wxDEFAULT_FRAME_STYLE, GetDocument());
    preview->SetMediaSize(lengthY, lengthX);
    return preview;
}

void cGui::ShowPreview(cPreviewSink* preview)
{
    if (auto* window = dynamic_cast<dlg_Preview*>(preview)) {
        window->UpdateInfoTexts();
        window->Show();
    }
}

void cGui::RunCutStatusDialog(cPlotter* device, double width, double length)
{
    ::RunCutStatusDialog(GetDocument(), device, width, length);
}
