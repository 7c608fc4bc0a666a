/*
 * Fills a table's suite pointers through the host's basic suite and clears them again; the
 * pointers themselves record which suites are held.
 */
#include "framework/Suites.h"

SPBasicSuite* sSPBasic = nullptr;

void ReleaseSuites(SPBasicSuite* basic, ImportSuite* table)
{
    int n = 0;
    while (table[n].name)
        ++n;
    for (int i = n - 1; i >= 0; --i) {
        // Null means not held, so a partly filled table can be released and a second release does
        // nothing.
        if (*table[i].suite) {
            basic->ReleaseSuite(table[i].name, table[i].version);
            *table[i].suite = nullptr;
        }
    }
}

ASErr AcquireSuites(SPBasicSuite* basic, ImportSuite* table)
{
    for (ImportSuite* s = table; s->name; ++s) {
        const void* suite = nullptr;
        ASErr err = basic->AcquireSuite(s->name, s->version, &suite);
        if (err == kNoErr && !suite)
            err = kCantHappenErr;
        if (err != kNoErr) {
            ReleaseSuites(basic, table);
            return err;
        }
        *s->suite = suite;
    }
    return kNoErr;
}
