// A stand-in for the drawing program: loads the plug-in with dlopen, answers its suites, keeps a
// small document (text count, outlines, undo) and records every call in order. Faults can be
// injected in each suite call.
#pragma once

#include "host/AISuites.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // Loads the plug-in library and finds PluginMain; false with *error when that fails.
    bool Load(const std::string& library, std::string* error = nullptr);
    ASErr Send(const char* caller, const char* selector);
    ASErr Startup() { return Send(kSPInterfaceCaller, kSPInterfaceStartupSelector); }
    ASErr Shutdown() { return Send(kSPInterfaceCaller, kSPInterfaceShutdownSelector); }
    ASErr Unload() { return Send(kSPAccessCaller, kSPAccessUnloadSelector); }
    ASErr Reload() { return Send(kSPAccessCaller, kSPAccessReloadSelector); }
    ASErr Go() { return Send(kCallerAIMenu, kSelectorAIGoMenuItem); }
    ASErr Update() { return Send(kCallerAIMenu, kSelectorAIUpdateMenuItem); }

    // The calls whose record starts with prefix, in order.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    // Acquisitions not released yet, by "name version".
    std::map<std::string, int> SuitesHeld() const;
    bool PluginLoaded() const { return globals != nullptr; }

    // ---- the document and the faults ----
    int textCount = 0;
    std::string drawing = "%!PS-Adobe-3.0 EPSF-3.0\n";  // what a save writes; empty: no document open
    std::set<std::string> missingSuites;                 // suite names the host does not have
    AIErr addMenuItemError = kNoErr;
    AIErr matchingArtError = kNoErr;
    AIErr outlineError = kNoErr;
    AIErr saveError = kNoErr;
    bool nullParamBlock = false;
    bool saveWritesNothing = false;  // the save answers success but leaves no file
    enum class Throw { None, AiError, Runtime } selectAllThrows = Throw::None;
    ASErr thrownCode = kNoErr;

    // ---- what happened ----
    std::vector<std::string> calls;
    std::vector<std::string> alerts;
    std::map<ai::uint32, std::string> params;  // the current parameter block, by raw key
    bool outlined = false;                     // text in the open document is outlines now
    bool outlinedAtSave = false;
    bool userEditUndone = false;  // undo took back the user's own last change
    std::string savedPath;
    int blocksInUse = 0;
    int badFrees = 0;

    // ---- suite entry points (static: the plug-in calls plain functions) ----
    static ASErr AcquireSuite(const char* name, ai::int32 version, const void** suite);
    static ASErr ReleaseSuite(const char* name, ai::int32 version);

private:
    void* library = nullptr;
    ASErr (*pluginMain)(char*, char*, void*) = nullptr;
    void* globals = nullptr;
    AIMenuItemHandle menuItem = nullptr;
    std::vector<std::string> undoStack{"user edit"};
    std::map<std::string, int> held;
    std::set<void*> blocks;

    friend struct FakeSuites;
};

// Writes a stand-in for the program into folder: it records its argument vector in
// folder/argv.txt (count, then each argument from argv[0] on, ended by a NUL byte). Returns its path.
std::string WriteRecordingProgram(const std::string& folder, const std::string& name = "orvane");
// Waits until the recording program has run (at most about 20 s); the recorded arguments.
bool ReadRecordedArguments(const std::string& folder, std::vector<std::string>* args);
