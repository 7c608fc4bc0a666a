// The one seam between the document model and the main window. The frame implements it; headless
// tests use a recording fake. Every call has a harmless default so that the model runs without a
// window (command-line tools, tests).
#pragma once

#include <wx/string.h>
#include <cstdint>

class cDocument;
class cPlotter;
struct MediaUse;
class cPreviewSink;
class wxWindow;

class cMainFrameLink {
public:
    virtual ~cMainFrameLink() = default;

    // Refreshing the window after the model changed.
    virtual void RefreshAll() {}
    virtual void RefreshPanel() {}
    virtual void RefreshPanelValues() {}
    virtual void RefreshWorkArea() {}
    virtual void UpdateTitle() {}
    virtual void BuildMenuBar() {}
    virtual void BuildColorBar() {}
    virtual void ResetColorBarScroll() {}
    virtual void ResetToolMode() {}
    virtual void SetWireframe(bool) {}
    virtual void EnablePanelControls(bool) {}
    // Hands drag coordinates to the work area, and clears its rubber band and selection frame.
    virtual void StoreDragPoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    { (void)x0; (void)y0; (void)x1; (void)y1; }
    virtual void ResetOverlayColours() {}

    // Messages and questions. Always shown on the GUI thread by the frame; a caller on a cut
    // job's worker thread waits until the user has answered.
    virtual void ShowMessage(long textNumber) { (void)textNumber; }
    virtual void ShowMessageText(const wxString& text, const wxString& caption) { (void)text; (void)caption; }
    // true for Yes.
    virtual bool AskYesNo(const wxString& text, const wxString& caption) { (void)text; (void)caption; return false; }
    // The drawing named has changes that are not saved: Save, Don't save or Cancel.
    enum class EditsAnswer { kSave, kDontSave, kCancel };
    virtual EditsAnswer AskSaveEdits(const wxString& fileName)
    {
        (void)fileName;
        return EditsAnswer::kDontSave;
    }
    // A file of this name is there already (the program adds its ending to the name the user typed,
    // the file is read-only, or another program changed it since it was opened or saved here): true
    // when the user says to replace it.
    virtual bool AskReplaceFile(const wxString& path, bool readOnly, bool changedElsewhere)
    {
        (void)path;
        (void)readOnly;
        (void)changedElsewhere;
        return false;
    }
    // Colour dialog: true when the user chose a colour (0xBBGGRR in *chosen).
    virtual bool ChooseColour(uint32_t initial, const uint32_t* custom, int customCount, uint32_t* chosen)
    { (void)initial; (void)custom; (void)customCount; (void)chosen; return false; }

    // Progress dialog of long operations (the model's cProgress talks to it). With ownTimeLeft the
    // messages say the time left, and the dialog shows no estimate of its own.
    virtual void ProgressStart(const wxString& title, const wxString& message, int maximum, bool canAbort,
                               bool ownTimeLeft = false)
    { (void)title; (void)message; (void)maximum; (void)canAbort; (void)ownTimeLeft; }
    // Returns false when the user pressed abort.
    virtual bool ProgressUpdate(int value, const wxString& message) { (void)value; (void)message; return true; }
    virtual void ProgressEnd() {}
    // Moves an open dialog on without a value; a message, when given, replaces the shown one.
    virtual void ProgressPulse(const wxString& message = wxString()) { (void)message; }
    // True once the user has pressed the abort button of the open dialog.
    virtual bool ProgressWasCancelled() const { return false; }
    // Handles the pending events once and returns, so windows stay painted in long operations.
    virtual void RunEventLoopOnce() {}

    // File dialogs: the chosen path, or empty when cancelled. The dialog starts in the folder with
    // the file name (no folder in it) filled in or selected. *filterIndex is preselected and
    // receives the chosen filter.
    virtual wxString FileDialog(bool save, const wxString& folder, const wxString& file,
                                const wxString& wildcard, int* filterIndex)
    { (void)save; (void)folder; (void)file; (void)wildcard; (void)filterIndex; return wxString(); }
    virtual bool IsFrameShown() const { return false; }
    virtual void RotateDocument() {}
    // Opens a web address in the user's browser.
    virtual void OpenUrl(const wxString& url) { (void)url; }

    // Help book.
    virtual void LoadHelp() {}
    virtual void ShowHelp(const wxString& topic) { (void)topic; }

    // The work area's rectangle x, y, width, height in pixels; all zero without one.
    virtual void GetViewRect(int64_t r[4]) { r[0] = r[1] = r[2] = r[3] = 0; }

    // Windows of the cut job, made and run on the GUI thread.
    // Closes an open preview window and makes a new one (not yet shown) for a preview pass with
    // the two media lengths; null without a window.
    virtual cPreviewSink* CreatePreview(wxWindow* parent, double lengthY, double lengthX)
    { (void)parent; (void)lengthY; (void)lengthX; return nullptr; }
    // Shows a preview made by CreatePreview after its pass has filled it.
    virtual void ShowPreview(cPreviewSink* preview) { (void)preview; }
    // Another drawing replaced the one on screen: a preview of the old one's job closes.
    virtual void DrawingReplaced() {}
    // The modal after-cut feed dialog for the job's device, where the job lies on the media and
    // its widest stack width (millimetres).
    virtual void RunCutStatusDialog(cPlotter* device, const MediaUse& job, double width)
    { (void)device; (void)job; (void)width; }
    // The frame's modifier flags (Shift, and Control or Command), as the work area's keys last set
    // them; the mark placing and the tile editing read these instead of an event's own state.
    virtual bool IsShiftHeld() const { return false; }
    virtual bool IsControlHeld() const { return false; }
    // Work-area y counted upward from the bottom edge to a window row, and back (its own inverse).
    virtual int64_t FlipY(int64_t y) const { return y; }

    // Frame settings that the model needs.
    virtual void LoadFrameSettings() {}
    virtual void SaveFrameSettings() {}
};
