// Keyboard shortcuts of the main window and the selection of tool modes. The key table itself is
// window/KeyTable; keys reach it from the work area (and from the frame for keys typed outside
// the side panel's fields).
#include "frame/cGui.h"
#include "frame/ColorToolBar.h"
#include "window/ColourBarModel.h"
#include "window/PanelModel.h"
#include "workarea/ToolModes.h"

#include <algorithm>

#include <wx/aui/auibar.h>

using namespace orvane;

// Tool bar clicks and shortcuts both end here, so the pressed button, the context bar and the
// document's mode change together.
void cGui::SelectToolMode(int m)
{
    // Seven modes, 0 to 6; any other number would toggle an id outside the mode tools.
    if (m < 0 || m > 6)
        return;
    if (toolsToolBar) {
        toolsToolBar->ToggleTool(ID_TOOL_SELECT + m, true);
        toolsToolBar->Refresh();
        if (workArea)
            workArea->SetFocus();
    }
    BuildContextToolBar(m);
    if (workArea)
        workArea->SetFocus();
    // Comes after the rebuild, so that tool 0 is checked in the new mode's context bar.
    CheckContextTool(0);
    toolmodes::SelectMode(doc, m);
    if (workArea)
        workArea->Refresh();
}

void cGui::OnToolMode(wxCommandEvent& event)
{
    SelectToolMode(event.GetId() - ID_TOOL_SELECT);
}

void cGui::WorkAreaKeyDown(long keyCode, bool shift, bool control)
{
    // A key press only sets the flags; a press without the modifier does not clear them.
    // WorkAreaKeyUp or a shortcut that uses them up does.
    if (control)
        controlHeld = 1;
    if (shift)
        shiftHeld = 1;
    HandleKey(keyCode);
}

void cGui::WorkAreaKeyUp(bool shift, bool control)
{
    shiftHeld = shift ? 1 : 0;
    controlHeld = control ? 1 : 0;
}

// Drops keys without an action (negative), idle actions, and every key while no document is
// loaded.
void cGui::HandleKey(long keyCode)
{
    int64_t action = LookupKeyAction(keyCode);
    if (action < 0 || !doc->IsLoaded() || IsIdleAction(action))
        return;
    RunShortcut(action);
}

// Tries the action as a tool mode, then as a context tool, and only then as a numbered command.
// The held modifiers choose between variants, and some commands clear them once used.
void cGui::RunShortcut(int64_t action)
{
    auto clearModifiers = [this] { shiftHeld = controlHeld = 0; };
    int mode = ToolModeOfAction(action);
    if (mode >= 0) {
        SelectToolMode(mode);
        return;
    }
    int tool = ContextToolOfAction(action);
    if (tool >= 0) {
        if (tool == 3 && controlHeld)
            return;
        CheckContextTool(tool);
        DispatchContextTool(tool);
        if (workArea)
            workArea->SetFocus();
        return;
    }
    switch (action) {
    case 1:  // TAB: mirror, turn to the least width, or a quarter turn
        // Control is tested first, so with both modifiers held the drawing is mirrored.
        if (controlHeld) {
            doc->MirrorCommand();
        } else if (shiftHeld) {
            AutoRotate();
            shiftHeld = 0;
        } else {
            doc->RotateQuarterCommand();
        }
        RefreshAll();
        break;
    case 2:  // Space
        if (shiftHeld)
            SelectToolMode(cycles.shiftSpace.Next());
        else if (controlHeld) {
            CycleColours(*doc, colourCycleIndex);
            BuildColorBar();
            RefreshAll();
            RefreshPanel();
        } else
            SelectToolMode(cycles.space.Next());
        break;
    case 8:  // Ctrl+A: everything measured
        if (!controlHeld)
            return;
        // Without this bit nothing is selected, but the modifiers are still cleared.
        if (doc->GetModeWord1() & 0x2) {
            doc->SetDragFlag(0);
            ScaleMode(*doc) = 0;
            doc->SelectAll();
            doc->UpdateSelectionSize();
            RefreshAll();
            EnablePanelControls(true);
        }
        clearModifiers();
        break;
    case 9:
        SelectToolMode(cycles.backspace.Next());
        break;
    case 17: {
        // The handler is called directly with a blank event, so this does not pass through
        // TryBefore as a menu command does.
        wxCommandEvent none;
        OnCutAtOffset(none);
        break;
    }
    case 30:
        ShowHelp(wxString());
        break;
    case 31: {  // F2
        if (shiftHeld) {
            doc->SetModeWord1((doc->GetModeWord1() & ~uint64_t(0x8000)) | 0x20);
            int64_t* b = doc->rubberBand;
            // The band may be dragged in any direction, so its corners are put in order: {50, 80,
            // 10, 20} becomes {10, 20, 50, 80}.
            int64_t r[4] = {std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]), std::max(b[1], b[3])};
            // Pushed before the zoom, so that PopView can undo it when the band is a single point
            // or ZoomToRect refuses. A band flat in one direction only still reaches ZoomToRect.
            doc->PushView();
            // A band with no extent leaves the view as it was.
            if ((r[0] == r[2] && r[1] == r[3]) || !doc->ZoomToRect(r))
                doc->PopView();
            doc->SetModeWord1(doc->GetModeWord1() & ~uint64_t(0x20));
            doc->ResetSelectionState();
            clearModifiers();
        } else {
            // Without Shift, both mode words are saved before ClearToolMode changes the mode, and
            // zoomOnce marks the zoom as a single one.
            zoomOnce = 1;
            savedMode0 = doc->GetModeWord1();
            savedMode1 = doc->GetModeWord2();
            doc->ClearToolMode();
            doc->SetModeWord1(doc->GetModeWord1() | 0x120);
        }
        break;
    }
    case 32:
        doc->PopView();
        RefreshAll();
        break;
    case 33: {
        doc->ClearViewHistory();
        const float* r = doc->GetRange();
        // All three view rectangles take the drawing's range before the scale is computed from the
        // new view.
        for (int i = 0; i < 4; ++i)
            doc->viewRect[i] = doc->viewOrigin[i] = doc->viewRectCopy[i] = r[i];
        doc->ComputeScale(0);
        RefreshAll();
        break;
    }
    case 34:
        RefreshAll();
        break;
    case 35: {
        wxCommandEvent none;
        OnDeleteWeedLines(none);
        break;
    }
    case 36: {
        wxCommandEvent none;
        OnDeleteMarks(none);
        break;
    }
    case 37:
        doc->ToggleFitArea();
        if (colorToolBar) {
            // The button is set from the document's state rather than flipped, so the two cannot
            // drift apart.
            colorToolBar->ToggleTool(ID_FITAREA, doc->GetFitArea() != 0);
            colorToolBar->Refresh();
        }
        RefreshAll();
        break;
    case 38:
        ToggleWireframe();
        RefreshAll();
        break;
    case 40:
        // Sent as a menu command, so TryBefore first enters sizes typed in the side panel, and a
        // refused size stops it.
        ProcessCommand(ID_PREFERENCES);
        break;
    case 42:  // "0"
        if (controlHeld) {
            FolieOffsetMode(*doc) = 1;
            RefreshPanel();
            clearModifiers();
        } else {
            ProcessCommand(ID_CUTTER_SETTINGS);
        }
        break;
    case 43:
        doc->OpenOrImport(false, false);
        clearModifiers();
        break;
    case 44:
        // The typed tile size is put back before the layouts are refreshed, so that they are laid
        // out for it.
        if (doc->TileSizeFollowsMedia())
            std::copy(doc->typedTileSize, doc->typedTileSize + 2, doc->segmSize);
        doc->RefreshTileLayouts(1);
        doc->ComputeScale(1);
        doc->MatchColours();
        RefreshPanel();
        break;
    case 46: {  // "4": with Shift the preview, else the cut at the media offset
        // Read before the modifiers are cleared; afterwards Shift would be lost and the cut would
        // run instead of the preview.
        bool preview = shiftHeld != 0;
        clearModifiers();
        ProcessCommand(preview ? ID_PREVIEW : ID_CUT);
        break;
    }
    case 50:
        // Selects everything as Ctrl+A does, but needs neither Control nor the mode bit, and
        // switches to mode 3 before selecting.
        SelectToolMode(3);
        ScaleMode(*doc) = 0;
        doc->SetDragFlag(0);
        doc->SelectAll();
        doc->UpdateSelectionSize();
        EnablePanelControls(true);
        RefreshAll();
        break;
    case 51:
        ProcessCommand(ID_SEGMENT_SETTINGS);
        break;
    default:
        break;
    }
}
