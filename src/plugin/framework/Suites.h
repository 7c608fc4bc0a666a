// Suite acquisition: a table of host suites, each fetched by name and version into a global
// pointer when the plug-in starts and given back when it stops or is unloaded.
#pragma once

#include "host/SPBasic.h"

struct ImportSuite {
    const char* name;
    ai::int32 version;
    const void** suite;
};

// The plug-in's table, ended by an entry without a name.
extern ImportSuite gImportSuites[];

// The host's basic suite of the message being handled.
extern SPBasicSuite* sSPBasic;

// Acquires every suite of the table in order. When one is missing the suites already acquired
// are released again and the host's error is returned.
ASErr AcquireSuites(SPBasicSuite* basic, ImportSuite* table);
// Releases every acquired suite of the table, last first, and clears its pointer.
void ReleaseSuites(SPBasicSuite* basic, ImportSuite* table);
