/*
 * Plays the host's side of the plug-in interface inside the test process. Send fills a message and
 * calls the plug-in's entry point; the plug-in calls back through tables of plain function
 * pointers. Those functions find their FakeHost through gHost, record the call, then act on its
 * small document or answer with an injected fault. Load has to succeed before a message can be
 * sent. The two functions at the end work across a process boundary instead: a shell script writes
 * down its arguments and the test polls for them.
 */
#include "FakeHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The suite functions get no object from their caller, so they act on this host. Send sets it
// again each time, which lets a test's own host and the fixture's host live side by side.
FakeHost* gHost = nullptr;

// Gives the key as four characters, highest byte first, and as hex: 0x6e616d65 becomes
// "name(0x6e616d65)".
std::string Key(ai::uint32 key)
{
    // Decoded here on its own, so a wrong byte order in the plug-in shows.
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += char((key >> shift) & 0xFF);
    char hex[16];
    std::snprintf(hex, sizeof hex, "(0x%08x)", unsigned(key));
    return s + hex;
}
}

// The host's own handles: opaque to the plug-in.
struct _AIActionParamValue {
    int unused;
};
struct _AIMenuItem {
    int id;
};
struct AIUnicodeStringSuite {
    int unused;
};

namespace {
// Only the addresses of these matter: the suite functions compare handles with them to tell the
// host's own from unknown ones.
_AIActionParamValue gParamBlock{0};
_AIMenuItem gMenuItem{1};
AIUnicodeStringSuite gUnicodeSuite{0};
}

struct FakeSuites {
    // A size of 0 is raised to 1 because malloc(0) may return null. The set lets FreeBlock
    // recognise the block and the destructor free what is left.
    static ASErr AllocateBlock(std::size_t size, void** block)
    {
        *block = std::malloc(size ? size : 1);
        gHost->blocks.insert(*block);
        ++gHost->blocksInUse;
        return kNoErr;
    }
    static ASErr FreeBlock(void* block)
    {
        // erase returns 0 for a pointer not in the set, so a foreign block or a second free is
        // counted and refused before it reaches free.
        if (!gHost->blocks.erase(block)) {
            ++gHost->badFrees;
            return kBadParameterErr;
        }
        --gHost->blocksInUse;
        std::free(block);
        return kNoErr;
    }
    static AIErr AddMenuItem(SPPluginRef, const char* key, AIPlatformAddMenuItemDataUS* data, ai::int32 options,
                             AIMenuItemHandle* item)
    {
        // Recorded before the fault check, so a call that fails still shows in calls.
        gHost->calls.push_back(std::string("AddMenuItem key=") + key + " group=" + data->groupName +
                               " text=" + data->itemText.as_UTF8() + " options=" + std::to_string(options));
        if (gHost->addMenuItemError != kNoErr)
            return gHost->addMenuItemError;
        *item = &gMenuItem;
        gHost->menuItem = &gMenuItem;
        return kNoErr;
    }
    static AIErr SetItemCmd(AIMenuItemHandle item, char c, ai::int16 modifiers)
    {
        char rec[80];
        // Through unsigned char, because a negative char would be sign-extended and print as eight
        // hex digits.
        std::snprintf(rec, sizeof rec, "SetItemCmd item=%s char=0x%02x modifiers=%d",
                      item == &gMenuItem ? "added" : "unknown", unsigned(static_cast<unsigned char>(c)), int(modifiers));
        gHost->calls.push_back(rec);
        return kNoErr;
    }
    static AIErr NewParam(AIActionParamValueRef* ref)
    {
        gHost->calls.push_back("NewParamBlock");
        // Each new block starts empty, so a second export can't pass on values from the first.
        // DeleteParam leaves them, and tests can read them after the command.
        gHost->params.clear();
        *ref = gHost->nullParamBlock ? nullptr : &gParamBlock;
        // Success even when the handle is null: only the handle itself tells the plug-in that it
        // got no block.
        return kNoErr;
    }
    static AIErr DeleteParam(AIActionParamValueRef ref)
    {
        gHost->calls.push_back(ref == &gParamBlock ? "DeleteParamBlock" : "DeleteParamBlock unknown");
        return kNoErr;
    }
    static AIErr SetStringUS(AIActionParamValueRef, ActionParamKeyID key, const ai::UnicodeString& value)
    {
        gHost->calls.push_back("SetStringUS " + Key(key) + " " + value.as_UTF8());
        gHost->params[key] = value.as_UTF8();
        return kNoErr;
    }
    static AIErr SetString(AIActionParamValueRef, ActionParamKeyID key, const char* value)
    {
        gHost->calls.push_back("SetString " + Key(key) + " " + value);
        gHost->params[key] = value;
        return kNoErr;
    }
    static AIErr SetInteger(AIActionParamValueRef, ActionParamKeyID key, ai::int32 value)
    {
        gHost->calls.push_back("SetInteger " + Key(key) + " " + std::to_string(value));
        gHost->params[key] = std::to_string(value);
        return kNoErr;
    }
    static AIErr Play(const char* event, ActionDialogStatus status, AIActionParamValueRef params)
    {
        FakeHost& h = *gHost;
        h.calls.push_back(std::string("Play ") + event + " dialogs=" + std::to_string(status) +
                          (params ? " params" : " no-params"));
        std::string e = event;
        if (e == "adobe_selectAll") {
            if (h.selectAllThrows == FakeHost::Throw::AiError)
                throw ai::Error(h.thrownCode);
            // Both exceptions leave through the suite call, into the plug-in's code.
            if (h.selectAllThrows == FakeHost::Throw::Runtime)
                throw std::runtime_error("host failure");
            return kNoErr;
        }
        if (e == "adobe_createOutline") {
            // A failed conversion adds no undo step, so an Undo after it would pop "user edit".
            if (h.outlineError != kNoErr)
                return h.outlineError;
            h.outlined = h.textCount > 0;
            h.undoStack.push_back("outline");
            return kNoErr;
        }
        if (e == "adobe_saveDocumentAs") {
            if (h.saveError != kNoErr)
                return h.saveError;
            // An empty drawing stands for no open document; the save also insists on the host's
            // own parameter block.
            if (h.drawing.empty() || params != &gParamBlock)
                return kBadParameterErr;
            if (h.saveWritesNothing)
                return kNoErr;
            // If no name was set, this yields an empty path and fopen fails.
            std::string path = h.params[FourCharCode("name")];
            FILE* f = std::fopen(path.c_str(), "wb");
            if (!f)  // a missing folder fails the save, as in the real program
                return FourCharError("FILE");
            std::fwrite(h.drawing.data(), 1, h.drawing.size(), f);
            std::fclose(f);
            h.savedPath = path;
            // Copied now, because a later Undo clears outlined.
            h.outlinedAtSave = h.outlined;
            return kNoErr;
        }
        return FourCharError("EVNT");
    }
    static AIErr Undo()
    {
        gHost->calls.push_back("Undo");
        // The stack starts with "user edit". After a conversion the first Undo takes back
        // "outline" and the second sets userEditUndone.
        if (gHost->undoStack.empty())
            return kNoErr;
        std::string last = gHost->undoStack.back();
        gHost->undoStack.pop_back();
        if (last == "outline")
            gHost->outlined = false;
        else
            gHost->userEditUndone = true;
        return kNoErr;
    }
    static AIErr GetMatchingArt(AIMatchingArtSpec* specs, ai::int16 n, AIArtHandle** matches, ai::int32* count)
    {
        std::string rec = "GetMatchingArt";
        for (int i = 0; i < n; ++i)
            rec += " " + std::to_string(specs[i].type) + "/" + std::to_string(specs[i].whichAttr) + "/" +
                   std::to_string(specs[i].attr);
        gHost->calls.push_back(rec);
        if (gHost->matchingArtError != kNoErr)
            return gHost->matchingArtError;
        *count = gHost->textCount;
        *matches = nullptr;
        // The list comes from AllocateBlock, so it counts in blocksInUse until the plug-in frees
        // it. A count of 3 gives three null handles; a count of 0 gives no list.
        if (gHost->textCount > 0) {
            void* block = nullptr;
            AllocateBlock(sizeof(AIArtHandle) * size_t(gHost->textCount), &block);
            std::memset(block, 0, sizeof(AIArtHandle) * size_t(gHost->textCount));
            *matches = static_cast<AIArtHandle*>(block);
        }
        return kNoErr;
    }
    static void ErrorAlert(const ai::UnicodeString& text)
    {
        gHost->calls.push_back("ErrorAlert");
        gHost->alerts.push_back(text.as_UTF8());
    }
};

namespace {
SPBasicSuite gBasic{&FakeHost::AcquireSuite, &FakeHost::ReleaseSuite};
SPBlocksSuite gBlocks{&FakeSuites::AllocateBlock, &FakeSuites::FreeBlock};
AIMenuSuite gMenu{&FakeSuites::AddMenuItem, &FakeSuites::SetItemCmd};
AIActionManagerSuite gActions{&FakeSuites::NewParam,   &FakeSuites::DeleteParam, &FakeSuites::SetStringUS,
                              &FakeSuites::SetString,  &FakeSuites::SetInteger,  &FakeSuites::Play};
AIUndoSuite gUndo{&FakeSuites::Undo};
AIMatchingArtSuite gMatching{&FakeSuites::GetMatchingArt};
AIUserSuite gUser{&FakeSuites::ErrorAlert};

struct Offered {
    const char* name;
    ai::int32 version;
    const void* suite;
};
const Offered kOffered[] = {
    {kSPBlocksSuite, kSPBlocksSuiteVersion, &gBlocks},
    {kAIMenuSuite, kAIMenuSuiteVersion, &gMenu},
    {kAIUnicodeStringSuite, kAIUnicodeStringSuiteVersion, &gUnicodeSuite},
    {kAIActionManagerSuite, kAIActionManagerSuiteVersion, &gActions},
    {kAIUndoSuite, kAIUndoSuiteVersion, &gUndo},
    {kAIMatchingArtSuite, kAIMatchingArtSuiteVersion, &gMatching},
    {kAIUserSuite, kAIUserSuiteVersion, &gUser},
};
}

ASErr FakeHost::AcquireSuite(const char* name, ai::int32 version, const void** suite)
{
    std::string id = std::string(name) + " " + std::to_string(version);
    gHost->calls.push_back("acquire " + id);
    *suite = nullptr;
    if (gHost->missingSuites.count(name))
        return FourCharError("!SUI");
    for (const Offered& o : kOffered) {
        // Name and version must both match; another version gets the same error as a missing
        // suite.
        if (std::strcmp(o.name, name) == 0 && o.version == version) {
            *suite = o.suite;
            ++gHost->held[id];
            return kNoErr;
        }
    }
    return FourCharError("!SUI");
}

ASErr FakeHost::ReleaseSuite(const char* name, ai::int32 version)
{
    std::string id = std::string(name) + " " + std::to_string(version);
    gHost->calls.push_back("release " + id);
    // The entry goes at zero, so an empty map means balanced calls. A release without an acquire
    // leaves -1 behind, which SuitesHeld shows.
    if (--gHost->held[id] == 0)
        gHost->held.erase(id);
    return kNoErr;
}

FakeHost::FakeHost() { gHost = this; }

FakeHost::~FakeHost()
{
    gHost = this;
    // Shutdown runs before the blocks are freed, since the plug-in may still use them. What it
    // frees itself leaves the set, so the loop frees only the rest.
    if (globals)
        Shutdown();
    for (void* b : blocks)
        std::free(b);
    gHost = nullptr;
}

bool FakeHost::Load(const std::string& path, std::string* error)
{
    // Never unloaded: the plug-in initialised wxWidgets' base library inside this process.
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library)
        pluginMain = reinterpret_cast<ASErr (*)(char*, char*, void*)>(dlsym(library, "PluginMain"));
    if (error && !pluginMain)
        *error = library ? "no PluginMain" : dlerror();
    return pluginMain != nullptr;
}

ASErr FakeHost::Send(const char* caller, const char* selector)
{
    gHost = this;
    AIMenuMessage message{};
    message.d.SPCheck = FourCharError("SPCk");
    message.d.self = reinterpret_cast<SPPluginRef>(this);
    message.d.globals = globals;
    message.d.basic = &gBasic;
    message.menuItem = menuItem;
    ASErr err = pluginMain(const_cast<char*>(caller), const_cast<char*>(selector), &message);
    // The plug-in sets or clears globals in the message. Keeping the result hands its state to the
    // next message and is what PluginLoaded reports.
    globals = message.d.globals;
    return err;
}

std::vector<std::string> FakeHost::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

std::map<std::string, int> FakeHost::SuitesHeld() const { return held; }

std::string WriteRecordingProgram(const std::string& folder, const std::string& name)
{
    std::string path = folder + "/" + name;
    std::ofstream out(path);
    // The count includes $0, so one argument gives 2. Writing to a .part file and renaming it
    // means argv.txt appears only when complete.
    out << "#!/bin/sh\n"
           "out=\"$(dirname \"$0\")/argv.txt\"\n"
           "{ printf '%s\\n' $(($# + 1)); for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.part\"\n"
           "mv \"$out.part\" \"$out\"\n";
    out.close();
    chmod(path.c_str(), 0755);
    return path;
}

bool ReadRecordedArguments(const std::string& folder, std::vector<std::string>* args)
{
    std::string file = folder + "/argv.txt";
    // 2000 waits of 10 ms. A file left by an earlier run ends the wait at once, so remove it
    // before running the same program again.
    for (int i = 0; i < 2000 && access(file.c_str(), F_OK) != 0; ++i)
        usleep(10000);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string count;
    std::getline(in, count);
    args->clear();
    std::string a;
    while (std::getline(in, a, '\0'))
        args->push_back(a);
    // Fewer or more arguments than the script counted make the result false.
    return std::to_string(args->size()) == count;
}
