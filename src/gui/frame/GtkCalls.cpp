#include "frame/GtkCalls.h"

#include <wx/window.h>

#include <dlfcn.h>

namespace gtkcalls {

namespace {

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

}  // namespace gtkcalls
