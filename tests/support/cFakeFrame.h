// A recording stand-in for the main window in headless tests.
#pragma once
#include "document/cMainFrameLink.h"
#include <string>
#include <vector>

// Turns the window calls of the code under test into text records and preset answers, so no real
// window is needed to check what was asked for. Plain commands append to calls, messages or
// progress, while questions and file dialogs log their text first and then return a public field
// the test set beforehand. GetViewRect and IsFrameShown hand back a field without leaving a
// record. Nothing here clears the vectors, so a later check in the same test still sees the
// earlier entries.
class cFakeFrame : public cMainFrameLink {
public:
    void RefreshAll() override { calls.push_back("RefreshAll"); }
    void RefreshPanel() override { calls.push_back("RefreshPanel"); }
    void RefreshWorkArea() override { calls.push_back("RefreshWorkArea"); }
    void RefreshPanelValues() override { calls.push_back("RefreshPanelValues"); }
    void EnablePanelControls(bool on) override { calls.push_back(on ? "EnablePanelControls(1)" : "EnablePanelControls(0)"); }
    void StoreDragPoints(int64_t x0, int64_t y0, int64_t x1, int64_t y1) override
    {
        // Numbers are joined without spaces: points 0, -5, 10 and 20 give
        // "StoreDragPoints(0,-5,10,20)", and an expected string must match that form.
        calls.push_back("StoreDragPoints(" + std::to_string(x0) + "," + std::to_string(y0) + "," +
                        std::to_string(x1) + "," + std::to_string(y1) + ")");
    }
    void ResetOverlayColours() override { calls.push_back("ResetOverlayColours"); }
    void UpdateTitle() override { calls.push_back("UpdateTitle"); }
    void BuildMenuBar() override { calls.push_back("BuildMenuBar"); }
    void BuildColorBar() override { calls.push_back("BuildColorBar"); }
    void ResetToolMode() override { calls.push_back("ResetToolMode"); }
    void SetWireframe(bool on) override { calls.push_back(on ? "SetWireframe(1)" : "SetWireframe(0)"); }
    // A numbered message is stored as "#12", a text message as "caption: text"; sharing one vector
    // keeps their relative order.
    void ShowMessage(long n) override { messages.push_back("#" + std::to_string(n)); }
    void ShowMessageText(const wxString& text, const wxString& caption) override
    { messages.push_back(caption.ToStdString() + ": " + text.ToStdString()); }
    bool AskYesNo(const wxString& text, const wxString& caption) override
    { questions.push_back(caption.ToStdString() + ": " + text.ToStdString()); return answerYes; }
    bool ChooseColour(uint32_t initial, const uint32_t*, int, uint32_t* chosen) override
    {
        colourAsked = initial;
        // On a refusal *chosen stays unwritten, though colourAsked has already been recorded.
        if (!colourChosen) return false;
        *chosen = colour;
        return true;
    }
    void ProgressStart(const wxString& title, const wxString&, int maximum, bool, bool = false) override
    { progress.push_back("start " + title.ToStdString() + " " + std::to_string(maximum)); }
    bool ProgressUpdate(int value, const wxString& message) override
    {
        progressValues.push_back(value);
        // An empty message is skipped while its value is still stored, so progressMessages can be
        // shorter than progressValues and their indices need not match.
        if (!message.empty())
            progressMessages.push_back(message.ToStdString());
        return !abortProgress;
    }
    void ProgressEnd() override { progress.push_back("end"); }
    void GetViewRect(int64_t r[4]) override { for (int i = 0; i < 4; ++i) r[i] = viewRect[i]; }
    wxString FileDialog(bool save, const wxString& folder, const wxString& file, const wxString& wildcard,
                        int* filterIndex) override
    {
        // dialogs and dialogNames grow together, so the same index in both describes one dialog.
        dialogs.push_back(std::string(save ? "save " : "open ") + folder.ToStdString() + " | " + wildcard.ToStdString());
        dialogNames.push_back(file.ToStdString());
        if (filterIndex) *filterIndex = dialogFilter;
        return dialogAnswer;
    }
    bool IsFrameShown() const override { return shown; }
    bool AskReplaceFile(const wxString& path, bool readOnly, bool changedElsewhere) override
    {
        // The std::string wrapper is needed because two plain literals cannot be added. With both
        // flags set, /a.ov is logged as "replace read-only changed elsewhere: /a.ov"; with
        // neither, as "replace: /a.ov".
        questions.push_back(std::string(readOnly ? "replace read-only" : "replace") +
                            (changedElsewhere ? " changed elsewhere: " : ": ") + path.ToStdString());
        return replaceAnswer;
    }
    EditsAnswer AskSaveEdits(const wxString& fileName) override
    {
        questions.push_back("save edits: " + fileName.ToStdString());
        return editsAnswer;
    }

    std::vector<std::string> calls, messages, questions, progress, dialogs, progressMessages;
    // The file name each file dialog was started with.
    std::vector<std::string> dialogNames;
    bool replaceAnswer = true;
    wxString dialogAnswer;
    int dialogFilter = 0;
    bool shown = true;
    std::vector<int> progressValues;
    bool answerYes = false;
    EditsAnswer editsAnswer = EditsAnswer::kDontSave;
    bool abortProgress = false;
    bool colourChosen = false;
    uint32_t colour = 0;
    uint32_t colourAsked = 0;
    int64_t viewRect[4] = {0, 0, 801, 601};
};
