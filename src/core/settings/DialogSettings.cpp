/*
 * Opens the settings, runs the caller's reads or writes on them and closes them again, so the
 * store lives only as long as the call and callbacks must not keep a reference to it.
 */
#include "settings/DialogSettings.h"
#include "settings/cXmlStore.h"

bool LoadDialogSettings(const std::function<void(const cXmlStore&)>& read)
{
    cXmlStore store;
    bool fromDefaults = store.OpenConfig();
    if (store.GetDocument() && read)
        read(store);
    store.CloseConfig(fromDefaults, false);
    return !fromDefaults;
}

bool SaveDialogSettings(const std::function<void(cXmlStore&)>& write)
{
    cXmlStore store;
    if (!store.OpenConfigForUpdate())
        return false;
    if (write)
        write(store);
    bool ok = store.Save(cXmlStore::GetConfigPath());
    store.Close();
    return ok;
}
