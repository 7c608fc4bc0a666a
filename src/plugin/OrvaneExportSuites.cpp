/*
 * Gives the suite pointers their storage and ties each to its name and version, so the framework
 * can fill and clear them without knowing them.
 */
#include "OrvaneExportSuites.h"
#include "framework/Suites.h"

SPBlocksSuite* sSPBlocks = nullptr;
AIMenuSuite* sAIMenu = nullptr;
AIUnicodeStringSuite* sAIUnicodeString = nullptr;
AIActionManagerSuite* sAIActionManager = nullptr;
AIUndoSuite* sAIUndo = nullptr;

// The nameless last entry ends both walks of the table.
ImportSuite gImportSuites[] = {
    {kSPBlocksSuite, kSPBlocksSuiteVersion, (const void**)&sSPBlocks},
    {kAIMenuSuite, kAIMenuSuiteVersion, (const void**)&sAIMenu},
    {kAIUnicodeStringSuite, kAIUnicodeStringSuiteVersion, (const void**)&sAIUnicodeString},
    {kAIActionManagerSuite, kAIActionManagerSuiteVersion, (const void**)&sAIActionManager},
    {kAIUndoSuite, kAIUndoSuiteVersion, (const void**)&sAIUndo},
    {nullptr, 0, nullptr},
};
