// The toolkit's file dialog (GTK's file chooser) used as a user uses it: a path typed on the
// keyboard and Enter, or Escape; GTK's own question about replacing a file answered with its keys.
// What each dialog showed when it came up (its folder, the name it suggested) and what it gave
// back is kept.
#pragma once
#include "GuiTestUtil.h"

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace guitest {

namespace chooser {

template <class F>
F Gtk(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

inline std::string TakeGString(char* s)
{
    static auto gfree = Gtk<void (*)(void*)>("g_free");
    std::string out = s ? s : "";
    if (s && gfree)
        gfree(s);
    return out;
}

// The text of the entry that has the keyboard focus in a GTK window; empty when none has.
inline std::string FocusedEntryText(void* window)
{
    static auto focusOf = Gtk<void* (*)(void*)>("gtk_window_get_focus");
    static auto entryType = Gtk<unsigned long (*)()>("gtk_entry_get_type");
    static auto isA = Gtk<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    static auto textOf = Gtk<const char* (*)(void*)>("gtk_entry_get_text");
    if (!focusOf || !entryType || !isA || !textOf || !window)
        return std::string();
    void* w = focusOf(window);
    if (!w || !isA(w, entryType()))
        return std::string();
    const char* t = textOf(w);
    return t ? t : "";
}

inline bool FocusIsOnEntry(void* window)
{
    static auto focusOf = Gtk<void* (*)(void*)>("gtk_window_get_focus");
    static auto entryType = Gtk<unsigned long (*)()>("gtk_entry_get_type");
    static auto isA = Gtk<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    void* w = focusOf && window ? focusOf(window) : nullptr;
    return w && entryType && isA && isA(w, entryType());
}

inline bool Mapped(void* widget)
{
    static auto mapped = Gtk<int (*)(void*)>("gtk_widget_get_mapped");
    return mapped && widget && mapped(widget);
}

// The shown GTK message dialog (GTK's question about replacing a file); null without one.
inline void* ShownGtkQuestion()
{
    static auto list = Gtk<void* (*)()>("gtk_window_list_toplevels");
    static auto freeList = Gtk<void (*)(void*)>("g_list_free");
    static auto boxType = Gtk<unsigned long (*)()>("gtk_message_dialog_get_type");
    static auto isA = Gtk<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    if (!list || !freeList || !boxType || !isA)
        return nullptr;
    struct GList {
        void* data;
        GList* next;
        GList* prev;
    };
    auto* all = static_cast<GList*>(list());
    void* found = nullptr;
    for (GList* l = all; l; l = l->next)
        if (isA(l->data, boxType()) && Mapped(l->data))
            found = l->data;
    freeList(all);
    return found;
}

// The middle of a GTK window on the screen.
inline wxPoint MiddleOf(void* widget)
{
    static auto windowOf = Gtk<void* (*)(void*)>("gtk_widget_get_window");
    static auto origin = Gtk<int (*)(void*, int*, int*)>("gdk_window_get_origin");
    static auto width = Gtk<int (*)(void*)>("gdk_window_get_width");
    static auto height = Gtk<int (*)(void*)>("gdk_window_get_height");
    void* g = windowOf && widget ? windowOf(widget) : nullptr;
    int x = 0, y = 0;
    if (!g || !origin || !width || !height)
        return wxPoint(0, 0);
    origin(g, &x, &y);
    return wxPoint(x + width(g) / 2, y + height(g) / 2);
}

// Moves the pointer into a GTK window: without a window manager the X server gives the keyboard to
// the window under the pointer, as a window manager gives it to the window shown.
inline void PointInto(void* widget)
{
    wxUIActionSimulator sim;
    const wxPoint to = MiddleOf(widget);
    sim.MouseMove(to);
    Pump(3000, [&] { return wxGetMousePosition() == to; });
    Pump(50);
}

}  // namespace chooser

namespace chooser {

// While it lives, GTK's question whether to replace a file is answered as soon as it shows: with
// Replace (wxID_YES) or Cancel (any other answer; 0 when no question is expected).
class QuestionWatch : public wxTimer {
public:
    explicit QuestionWatch(int answer) : answer(answer) { Start(50); }
    ~QuestionWatch() override { Stop(); }
    void Notify() override
    {
        static auto respond = Gtk<void (*)(void*, int)>("gtk_dialog_response");
        void* q = ShownGtkQuestion();
        if (!q || !respond)
            return;
        asked = true;
        if (std::getenv("ORVANE_CHOOSER_TRACE"))
            std::fprintf(stderr, "chooser: GTK's question answered %s\n", answer == wxID_YES ? "Replace" : "Cancel");
        // Its buttons' answers: Replace accepts, Cancel cancels.
        respond(q, answer == wxID_YES ? -3 : -6);
    }
    bool asked = false;

private:
    int answer;
};

}  // namespace chooser

// What the user does in one file dialog.
struct ChooserStep {
    // The path typed and entered; empty: Escape, unless the name the dialog offers is taken.
    wxString type;
    // GTK's own question whether to replace the file typed: none expected (0, a question is
    // answered with Cancel and fails the test), answered with Replace (wxID_YES) or with Cancel
    // (wxID_CANCEL), which leaves the user in the file dialog, where Escape follows.
    int gtkQuestion = 0;
    // Enter on what the dialog offers, nothing typed.
    bool accept = false;
    // The filter picked from the dialog's list of file kinds first (-1: the one it shows).
    int filter = -1;
    // When the dialog comes up in this folder, only the file's name (what follows the folder in
    // the path) is typed, as a user types a name in the folder shown.
    wxString nameIn;
    // What happens elsewhere while the dialog stands, before the user types (a file handed over by
    // a second start of the program).
    std::function<void()> meanwhile;
};

// What one file dialog showed and gave.
struct ChooserSeen {
    bool save = false;
    std::string folder;     // the folder it showed when it came up
    std::string name;       // the name it suggested (save dialogs)
    int filters = 0;        // how many file kinds it lists
    bool gtkAsked = false;  // GTK asked whether to replace the file
    wxString path;          // what it gave back; empty when left with Escape
};

// Takes the toolkit's file dialogs one after the other, each with the next step; a dialog with no
// step left is left with Escape and counts as a failure.
class FileChooserUser : public wxModalDialogHook {
public:
    FileChooserUser() { Register(); }
    ~FileChooserUser() override { Unregister(); }
    void Add(const ChooserStep& s) { steps.push_back(s); }
    std::vector<ChooserSeen> seen;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* d = dynamic_cast<wxFileDialog*>(dialog);
        // The toolkit's file dialog passes the hook twice; it is taken once.
        if (!d || d == current)
            return wxID_NONE;
        current = d;
        ChooserStep step;
        if (steps.empty())
            ADD_FAILURE() << "a file dialog nobody expected";
        else {
            step = steps.front();
            steps.pop_front();
        }
        seen.push_back(ChooserSeen());
        seen.back().save = (d->GetWindowStyle() & wxFD_SAVE) != 0;
        d->CallAfter([this, d, step] { Act(d, step); });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == current)
            current = nullptr;
    }

private:
    void Act(wxFileDialog* d, const ChooserStep& step)
    {
        static auto folderOf = chooser::Gtk<char* (*)(void*)>("gtk_file_chooser_get_current_folder");
        static auto nameOf = chooser::Gtk<char* (*)(void*)>("gtk_file_chooser_get_current_name");
        static auto respond = chooser::Gtk<void (*)(void*, int)>("gtk_dialog_response");
        void* w = d->GetHandle();
        ChooserSeen& s = seen.back();
        const bool trace = std::getenv("ORVANE_CHOOSER_TRACE") != nullptr;
        auto note = [trace](const char* what) {
            if (trace)
                std::fprintf(stderr, "chooser: %s\n", what);
        };
        // Steps run inside the dialog's own loop, which ends once they are done.
        auto ended = [d] { return !d->IsModal(); };
        Pump(10000, [w] { return chooser::Mapped(w); });
        // The chooser fills its folder view in its own time.
        Pump(300);
        if (folderOf)
            s.folder = chooser::TakeGString(folderOf(w));
        if (s.save && nameOf)
            s.name = chooser::TakeGString(nameOf(w));
        static auto listFilters = chooser::Gtk<void* (*)(void*)>("gtk_file_chooser_list_filters");
        static auto nth = chooser::Gtk<void* (*)(void*, unsigned)>("g_slist_nth_data");
        static auto length = chooser::Gtk<unsigned (*)(void*)>("g_slist_length");
        static auto freeList = chooser::Gtk<void (*)(void*)>("g_slist_free");
        static auto pickFilter = chooser::Gtk<void (*)(void*, void*)>("gtk_file_chooser_set_filter");
        if (listFilters && nth && length && freeList && pickFilter) {
            void* filters = listFilters(w);
            s.filters = int(length(filters));
            if (step.filter >= 0 && step.filter < s.filters)
                pickFilter(w, nth(filters, unsigned(step.filter)));
            freeList(filters);
        }
        note(step.type.empty() && !step.accept ? "shown, Escape follows" : "shown");
        if (step.meanwhile)
            step.meanwhile();
        chooser::PointInto(w);
        wxUIActionSimulator sim;
        std::string typed = step.type.utf8_string();
        const std::string in = step.nameIn.utf8_string() + "/";
        if (!step.nameIn.empty() && s.folder + "/" == in && typed.compare(0, in.size(), in) == 0)
            typed = typed.substr(in.size());
        if (!typed.empty() || step.accept) {
            if (!step.accept) {
                // The open dialog shows its location field for a typed path; the save dialog has
                // its name field ready.
                if (!s.save) {
                    sim.Char('l', wxMOD_CONTROL);
                    Pump(5000, [w] { return chooser::FocusIsOnEntry(w); });
                }
                sim.Char('a', wxMOD_CONTROL);
                Pump(50);
                sim.Text(typed.c_str());
                Pump(5000, [w, &typed] { return chooser::FocusedEntryText(w) == typed; });
                EXPECT_EQ(chooser::FocusedEntryText(w), typed) << "the path did not arrive in the chooser";
            }
            // GTK asks whether to replace a file from inside the Enter, in a loop of its own: the
            // question is answered from there, with the button the step says.
            chooser::QuestionWatch watch(step.gtkQuestion);
            // The chooser passes over an Enter that comes while it still looks into the folder
            // typed: as a user does, Enter is pressed again until something happens.
            for (int i = 0; i < 10 && !ended() && !watch.asked; ++i) {
                sim.Char(WXK_RETURN);
                Pump(2000, [&] { return ended() || watch.asked; });
            }
            s.gtkAsked = watch.asked;
            note(ended() ? "ended by Enter" : watch.asked ? "GTK asked" : "Enter did nothing");
            if (watch.asked && !step.gtkQuestion)
                ADD_FAILURE() << "GTK asked whether to replace " << (step.accept ? s.name : typed);
            // Cancel there leaves the user in the chooser, which Escape closes.
            for (int i = 0; i < 10 && watch.asked && step.gtkQuestion != wxID_YES && !ended(); ++i) {
                chooser::PointInto(w);
                sim.Char(WXK_ESCAPE);
                Pump(2000, [&] { return ended(); });
            }
        } else {
            // Escape too may come before the chooser listens.
            for (int i = 0; i < 10 && !ended(); ++i) {
                sim.Char(WXK_ESCAPE);
                Pump(2000, [&] { return ended(); });
            }
        }
        Pump(10000, [&] { return ended(); });
        note(ended() ? "ended" : "still open");
        if (!ended()) {
            ADD_FAILURE() << "the file dialog stayed open";
            if (respond)
                respond(w, -6);
            Pump(3000, [&] { return ended(); });
        }
        s.path = d->GetPath();
        if (trace)
            std::fprintf(stderr, "chooser: gave %d %s\n", d->GetReturnCode(), s.path.utf8_string().c_str());
        if (d->GetReturnCode() != wxID_OK)
            s.path.clear();
    }

    std::deque<ChooserStep> steps;
    wxFileDialog* current = nullptr;
};

}  // namespace guitest
