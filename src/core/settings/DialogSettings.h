// Reading and writing one window's own keys in "config.xml": the two steps every dialog (and the
// cut preview window) shares. The caller hands in the typed reads or writes of its keys.
#pragma once

#include <functional>

class cXmlStore;

// Reads from "config.xml"; without it, from "default_config.xml" inside "res.pkg" (never written
// back). With neither, read is not called and every field keeps its default. Returns true when
// the keys came from "config.xml".
bool LoadDialogSettings(const std::function<void(const cXmlStore&)>& read);

// Writes only into a "config.xml" that loads (it is never created here). Returns false when
// nothing could be stored: no "config.xml", or writing it failed. The caller decides whether the
// user has to know.
bool SaveDialogSettings(const std::function<void(cXmlStore&)>& write);
