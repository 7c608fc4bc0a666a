// The host suites the export plug-in holds while it is loaded.
#pragma once

#include "host/AISuites.h"

extern SPBlocksSuite* sSPBlocks;
extern AIMenuSuite* sAIMenu;
extern AIUnicodeStringSuite* sAIUnicodeString;
extern AIActionManagerSuite* sAIActionManager;
extern AIUndoSuite* sAIUndo;
