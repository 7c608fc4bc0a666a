/*
 * Reaches GTK functions by name: each public call looks its entry points up once, keeps them in
 * static locals and applies them to the native handle of the window it is given. With a symbol or
 * handle missing it does nothing, or returns 0.0 or false. LeaveReplaceQuestionTo only connects
 * ConfirmOverwrite; GTK runs that later, when a save would replace a file.
 */
#include "frame/GtkCalls.h"

#include <wx/window.h>

#include <dlfcn.h>

namespace gtkcalls {

namespace {

// The cast is unchecked, so F must match the C signature exactly. An unknown name gives null,
// which callers test before use.
template <class F>
F Function(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void SetSpinNumeric(wxWindow* spin, bool numeric)
{
    static auto setNumeric = Function<void (*)(void*, int)>("gtk_spin_button_set_numeric");
    if (setNumeric && spin && spin->GetHandle())
        setNumeric(spin->GetHandle(), numeric ? 1 : 0);
}

double SpinValue(const wxWindow* spin)
{
    static auto getValue = Function<double (*)(void*)>("gtk_spin_button_get_value");
    return getValue && spin && spin->GetHandle() ? getValue(spin->GetHandle()) : 0.0;
}

void OwnWindowGroup(wxWindow* topLevel)
{
    static auto newGroup = Function<void* (*)()>("gtk_window_group_new");
    static auto addWindow = Function<void (*)(void*, void*)>("gtk_window_group_add_window");
    static auto unref = Function<void (*)(void*)>("g_object_unref");
    if (!newGroup || !addWindow || !unref || !topLevel || !topLevel->GetHandle())
        return;
    void* group = newGroup();
    addWindow(group, topLevel->GetHandle());
    // The window holds the group from now on.
    unref(group);
}

bool ShowsFileKind(wxWindow* fileDialog)
{
    static auto filterOf = Function<void* (*)(void*)>("gtk_file_chooser_get_filter");
    return filterOf && fileDialog && fileDialog->GetHandle() && filterOf(fileDialog->GetHandle()) != nullptr;
}

namespace {

// GTK's "confirm-overwrite" answers: its own question, or the file taken as it is.
constexpr int kConfirm = 0, kAcceptFilename = 1;

// GTK passes the chooser first and the connected user data last; here that data is the programAsks
// function pointer itself.
int ConfirmOverwrite(void* chooser, void* data)
{
    static auto filenameOf = Function<char* (*)(void*)>("gtk_file_chooser_get_filename");
    static auto release = Function<void (*)(void*)>("g_free");
    auto programAsks = reinterpret_cast<bool (*)(const char*)>(data);
    char* name = filenameOf ? filenameOf(chooser) : nullptr;
    const bool ours = name && programAsks && programAsks(name);
    // The chooser hands over an allocated string, so it is freed here, after programAsks has read
    // it.
    if (name && release)
        release(name);
    return ours ? kAcceptFilename : kConfirm;
}

}  // namespace

void LeaveReplaceQuestionTo(wxWindow* fileDialog, bool (*programAsks)(const char* path))
{
    static auto connect =
        Function<unsigned long (*)(void*, const char*, void*, void*, void*, int)>("g_signal_connect_data");
    if (!connect || !fileDialog || !fileDialog->GetHandle())
        return;
    connect(fileDialog->GetHandle(), "confirm-overwrite", reinterpret_cast<void*>(&ConfirmOverwrite),
            reinterpret_cast<void*>(programAsks), nullptr, 0);
}

}  // namespace gtkcalls
