// The main frame's hand-overs to the cut job's windows: the preview and the after-cut feed dialog.
#include "dialogs/cut/dlg_Preview.h"
#include "dialogs/cut/dlgcutstatus.h"
#include "frame/cGui.h"

cPreviewSink* cGui::CreatePreview(wxWindow* parent, double lengthY, double lengthX)
{
    return CreatePreviewWindow(GetDocument(), parent ? parent : this, lengthY, lengthX);
}

void cGui::ShowPreview(cPreviewSink* preview)
{
    ShowPreviewWindow(preview);
    ++windowsBroughtForward;
}

void cGui::DrawingReplaced()
{
    // It showed the job of a drawing that is no longer open.
    ClosePreviewWindow();
}

void cGui::RunCutStatusDialog(cPlotter* device, const MediaUse& job, double width)
{
    ::RunCutStatusDialog(GetDocument(), device, job, width);
}
