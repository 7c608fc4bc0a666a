// The context tool bar: each tool mode's tools, and what a click on one of them does. The tables
// and the mode words live in workarea/ToolModes; this file puts them on the bar and runs the
// one-shot tools.
#include "frame/cGui.h"
#include "dialogs/DialogPattern.h"
#include "cutting/cRegMarks.h"
#include "cutting/cSegments.h"
#include "cutting/cWeedlines.h"
#include "document/ModeWords.h"
#include "workarea/ToolModes.h"
#include "workarea/ovWorkArea.h"

#include <wx/aui/auibar.h>
#include <wx/textctrl.h>

namespace {

// Both ends of a bound range count, so this covers 21 ids. A mode with more tools than that would
// have some whose clicks never reach the dispatcher.
constexpr int kContextIds = 20;

} // namespace

void cGui::BuildContextToolBar(int mode)
{
    // Stored even when there is no bar, since DispatchContextTool and UncheckContextTool read
    // their tool numbers by this mode.
    toolMode = mode;
    if (!contextToolBar)
        return;
    contextToolBar->Clear();
    // Clear drops the bar's items, but the field is a child window and would stay behind. The
    // pointer is nulled so that a mode without the field holds none.
    if (markSizeField) {
        markSizeField->Destroy();
        markSizeField = nullptr;
    }
    // Every tool id of every mode goes to the dispatcher, bound once.
    Unbind(wxEVT_MENU, &cGui::OnContextTool, this, ID_CONTEXT_FIRST, ID_CONTEXT_FIRST + kContextIds);
    // The Unbind before it keeps each rebuild from adding one more binding; on the first build it
    // finds nothing to remove.
    Bind(wxEVT_MENU, &cGui::OnContextTool, this, ID_CONTEXT_FIRST, ID_CONTEXT_FIRST + kContextIds);
    // Counts tools only. A tool, a separator and a tool get the numbers 0 and 1, and these are the
    // numbers DispatchContextTool switches on.
    int k = 0;
    for (const toolmodes::ContextTool& t : toolmodes::ContextTools(mode)) {
        if (!t.icon) {
            contextToolBar->AddSeparator();
            continue;
        }
        contextToolBar->AddTool(ID_CONTEXT_FIRST + k, wxString(), doc->LoadResourceBitmap(t.folder, t.icon),
                                doc->GetText(t.text), t.radio ? wxITEM_RADIO : wxITEM_NORMAL);
        ++k;
    }
    if (toolmodes::HasMarkSizeField(mode)) {
        markSizeField = new wxTextCtrl(contextToolBar, toolmodes::kMarkSizeFieldId, wxString(), wxDefaultPosition,
                                       wxDefaultSize, wxTE_READONLY | wxTE_RIGHT | wxTE_PROCESS_ENTER,
                                       wxDefaultValidator, "text");
        // Room for a mark size with the four decimals of inches.
        FitTextField(markSizeField, "000.0000");
        // The field only displays the size; the mark tools in DispatchContextTool change it.
        markSizeField->Enable(false);
        contextToolBar->AddControl(markSizeField, wxString());
        if (doc->GetRegMarks())
            WriteLengthField(this, toolmodes::kMarkSizeFieldId, doc->GetRegMarks()->GetMarkSize());
    }
    contextToolBar->Realize();
    RefreshAll();
}

void cGui::CheckContextTool(int k)
{
    if (!contextToolBar || !contextToolBar->FindTool(ID_CONTEXT_FIRST + k))
        return;
    // Pressing a radio tool releases the others of its group, so callers need not uncheck the
    // previous one.
    contextToolBar->ToggleTool(ID_CONTEXT_FIRST + k, true);
    contextToolBar->Realize();
}

void cGui::UncheckContextTool(int k)
{
    if (!contextToolBar || !contextToolBar->FindTool(ID_CONTEXT_FIRST + k))
        return;
    // A radio tool cannot be released on its own (the bar would press it instead): the pressed
    // tool of its group stays the one shown.
    if (toolmodes::IsRadioTool(toolMode, k))
        return;
    contextToolBar->ToggleTool(ID_CONTEXT_FIRST + k, false);
    contextToolBar->Realize();
}

void cGui::OnContextTool(wxCommandEvent& event)
{
    DispatchContextTool(event.GetId() - ID_CONTEXT_FIRST);
}

// Makes the same five refreshes as fullRefresh in DispatchContextTool; a display added to one
// belongs in the other too.
void cGui::AutoRotate()
{
    toolmodes::AutoRotate(doc, rotate90);
    UncheckContextTool(1);
    RefreshAll();
    RefreshSizeFields();
    RefreshPanelValues();
    RefreshTileFields();
    ArrangeCutterBitmap();
}

// What tool k means depends on toolMode. Radio tools are started through toolmodes; the one-shot
// tools are run here, mode by mode, and most then put the bar back on a tool that stays active.
void cGui::DispatchContextTool(int k)
{
    // The bound id range can be wider than the mode's tools, so numbers past the last tool are
    // dropped here.
    if (!contextToolBar || k < 0 || k >= toolmodes::ToolCount(toolMode))
        return;
    const bool loaded = doc->IsLoaded();
    auto fullRefresh = [this] {
        RefreshAll();
        RefreshSizeFields();
        RefreshPanelValues();
        RefreshTileFields();
        ArrangeCutterBitmap();
    };
    auto selectTool = [this, loaded] {
        if (!loaded)
            return;
        doc->ResetSelectionState();
        CheckContextTool(0);
        // ClearToolMode must come before the new bit is set, or it would wipe that bit as well.
        doc->ClearToolMode();
        doc->modeWord1 |= M0_SELECT;
    };
    auto segmentOnOff = [this, loaded] {
        if (!loaded)
            return;
        doc->ResetSelectionState();
        cSegments* tiles = doc->GetSegments();
        // Shift switches all tiles off and Control all on. With both held the second call wins and
        // they end up on. A refusal skips this step, but the tool below still starts.
        if ((shiftHeld || controlHeld) && tiles && !doc->RefusedWithoutKey()) {
            if (shiftHeld)
                tiles->DeactivateAllTiles();
            if (controlHeld)
                tiles->ActivateAllTiles();
            RefreshAll();
        }
        CheckContextTool(5);
        doc->ClearToolMode();
        doc->modeWord1 |= M0_TILE_ONOFF;
    };
    auto allMarks = [this, loaded](bool on) {
        if (!loaded)
            return;
        // Without marks nothing is switched, yet the tool mode below is still entered.
        if (cRegMarks* m = doc->GetRegMarks()) {
            if (on)
                m->ActivateAllMarks();
            else
                m->DeactivateAllMarks();
        }
        CheckContextTool(3);
        doc->ResetSelectionState();
        doc->ClearToolMode();
        // Mode 5 stays in this delete mode; mode 0 replaces it with M0_MARKS right after the call.
        doc->modeWord2 |= M1_DELETE_MARK;
        CheckContextTool(3);
        RefreshAll();
    };
    auto zoomIn = [this] {
        doc->ClearToolMode();
        doc->modeWord1 |= M0_ZOOM | M0_ZOOM_IN;
        CheckContextTool(0);
    };
    auto specialBits = [this] {
        // These bits are added to the running mode; nothing is cleared first.
        doc->modeWord1 |= M0_SPECIAL | M0_SELECTION_SHOWN;
        doc->modeWord2 |= M1_MARKS_RIGHT | M1_SNAP;
    };

    if (toolmodes::IsRadioTool(toolMode, k)) {
        toolmodes::StartRadioTool(doc, toolMode, k);
        // Mode 0's weed and mark tools are checked by their click already.
        if (loaded && !(toolMode == 0 && (k == 2 || k == 3)))
            CheckContextTool(k);
    } else if (toolMode == 0) {
        switch (k) {
        case 4:
        case 5:
            allMarks(k == 4);
            if (loaded) {
                doc->ResetSelectionState();
                doc->ClearToolMode();
                doc->modeWord1 |= M0_MARKS;
            }
            break;
        case 6:
            if (loaded) {
                // The drawing is turned first and the select tool set next, so the refresh at the
                // end shows both.
                doc->RotateQuarterCommand();
                selectTool();
                fullRefresh();
            }
            break;
        case 7:
            // No fullRefresh is needed afterwards, as AutoRotate refreshes by itself.
            AutoRotate();
            selectTool();
            break;
        case 8:
            if (loaded) {
                toolmodes::RotateBackToZero(doc);
                selectTool();
                fullRefresh();
            }
            break;
        case 9:
            if (loaded) {
                doc->MirrorCommand();
                selectTool();
                fullRefresh();
            }
            break;
        case 10:
            segmentOnOff();
            break;
        }
    } else if (toolMode == 1) {
        if (k == 5) {
            segmentOnOff();
        } else if (loaded && doc->GetSegments()) {
            // A refusal leaves the tiles as they are, but the on/off tool still starts. Tool 6
            // switches every tile off, the others left here switch them on.
            if (!doc->RefusedWithoutKey()) {
                if (k == 6)
                    doc->GetSegments()->DeactivateAllTiles();
                else
                    doc->GetSegments()->ActivateAllTiles();
            }
            segmentOnOff();
            RefreshAll();
        }
    } else if (toolMode == 2 && loaded) {
        if (k == 1) {
            if (doc->PopView())
                RefreshAll();
            CheckContextTool(0);
        } else {
            // With the history dropped, a later step back cannot return to a view from before the
            // reset.
            doc->ClearViewHistory();
            doc->ComputeScale(0);
            CheckContextTool(0);
        }
        // Both tools end in zooming in, so the next click in the work area zooms again.
        zoomIn();
        RefreshAll();
    } else if (toolMode == 4) {
        if (k == 6) {
            doc->ResetSelectionState();
            // The automatic lines are made with the rotation set to 0, or to 90 with Shift. The
            // user's own rotation is put aside here and must be restored once they are made.
            const double kept = doc->GetRotation();
            doc->SetRotation(shiftHeld ? 90 : 0);
            ovWorkArea* area = dynamic_cast<ovWorkArea*>(workArea);
            // The mouse position comes from the work area's gestures; with a work area of another
            // kind it is 0, 0.
            const double mx = area ? double(area->gestures.mouseX) : 0, my = area ? double(area->gestures.mouseY) : 0;
            if (cWeedlines* w = doc->GetWeedlines()) {
                w->ClearModes();
                if (controlHeld)
                    w->AutoWeedLinesAlt(mx, my);
                else
                    w->AutoWeedLines(mx, my);
            }
            doc->SetRotation(kept);
        } else if (loaded) {
            toolmodes::DeleteAllWeedLines(doc);
        }
        CheckContextTool(0);
        // Starts the mode's first tool again, to match the button checked just above.
        toolmodes::StartRadioTool(doc, 4, 0);
        RefreshAll();
    } else if (toolMode == 5 && loaded) {
        cRegMarks* marks = doc->GetRegMarks();
        if (k == 4 || k == 5) {
            allMarks(k == 4);
        } else if (marks) {
            doc->ResetSelectionState();
            // Steps are one millimetre. The size shrinks only while it is above 1.0, so 3 goes to
            // 2, then 1, and stays there.
            double s = marks->GetMarkSize();
            if (k == 6) {
                s += 1.0;
                WriteLengthField(this, toolmodes::kMarkSizeFieldId, s);
                marks->SetMarkSize(s);
            } else if (s > 1.0) {
                marks->SetMarkSize(s - 1.0);
                WriteLengthField(this, toolmodes::kMarkSizeFieldId, s - 1.0);
            }
        }
    } else if (toolMode == 6) {
        switch (k) {
        case 1:
            if (!loaded)
                break;
            // The click alternates by its own flag, not by looking at what is selected; the flag
            // turns over after each click.
            if (allOrNoneState)
                doc->DeselectAll();
            else
                doc->SelectAll();
            allOrNoneState = !allOrNoneState;
            doc->UpdateSelectionSize();
            specialBits();
            CheckContextTool(0);
            RefreshAll();
            break;
        case 2:
            if (!loaded)
                break;
            doc->InvertSelection();
            doc->UpdateSelectionSize();
            specialBits();
            CheckContextTool(0);
            RefreshAll();
            break;
        case 3:
            for (PathObject* o = doc->GetObjects(); o; o = o->nextObject) {
                // Objects without nodes and unselected ones keep their flags.
                if (!o->firstNode || !(o->flags & OBJ_SELECTED))
                    continue;
                // Shift flips each object by itself, so a mixed selection stays mixed. Without
                // Shift all get the same state: not cut when activeDeactiveState is 0, cut again
                // otherwise. The mask is widened to 64 bits before it is inverted, so the upper
                // flags survive.
                if (shiftHeld)
                    o->flags ^= OBJ_NOT_CUT;
                else if (activeDeactiveState == 0)
                    o->flags |= OBJ_NOT_CUT;
                else
                    o->flags &= ~uint64_t(OBJ_NOT_CUT);
            }
            // Turned over by a Shift click too, so the next plain click does the opposite of what
            // it would have done.
            activeDeactiveState = !activeDeactiveState;
            // The extents and the colour selection are worked out again after the loop, once all
            // flags are final, and before the refresh draws them.
            doc->UpdateExtents(0);
            doc->UpdateColourSelection();
            CheckContextTool(0);
            RefreshAll();
            doc->SetRecoloured(1);
            // Unlike specialBits, this does not set M0_SELECTION_SHOWN.
            doc->modeWord1 |= M0_SPECIAL;
            doc->modeWord2 |= M1_MARKS_RIGHT | M1_SNAP;
            break;
        case 4:
            doc->RecolourSelection();
            CheckContextTool(0);
            RefreshAll();
            doc->modeWord1 |= M0_SPECIAL;
            doc->modeWord2 |= M1_MARKS_RIGHT | M1_SNAP;
            break;
        }
    }
    // The click took the keyboard to the bar; apart from the early return at the top, every path
    // gives it back here.
    if (workArea)
        workArea->SetFocus();
}
