// The plug-in's one entry: the host calls it with a caller, a selector and a message for every
// event. The plug-in object is kept in the message's globals between calls.
#include "framework/Plugin.h"
#include "framework/Suites.h"

#include <cstring>
#include <exception>

namespace {

bool Is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// The blocks suite that holds the plug-in object; acquired before the object and released after it.
ASErr AcquireBlocks(SPBasicSuite* basic)
{
    const void* suite = nullptr;
    ASErr err = basic->AcquireSuite(kSPBlocksSuite, kSPBlocksSuiteVersion, &suite);
    if (err == kNoErr && !suite)
        err = kCantHappenErr;
    if (err == kNoErr)
        gPluginBlocks = static_cast<SPBlocksSuite*>(const_cast<void*>(suite));
    return err;
}

void ReleaseBlocks(SPBasicSuite* basic)
{
    if (gPluginBlocks)
        basic->ReleaseSuite(kSPBlocksSuite, kSPBlocksSuiteVersion);
    gPluginBlocks = nullptr;
}

ASErr Dispatch(char* caller, char* selector, void* message)
{
    SPMessageData* data = static_cast<SPMessageData*>(message);
    sSPBasic = data->basic;
    Plugin* plugin = static_cast<Plugin*>(data->globals);

    if (Is(caller, kSPInterfaceCaller) && Is(selector, kSPInterfaceStartupSelector)) {
        if (plugin)
            return kNoErr;
        ASErr err = AcquireBlocks(data->basic);
        if (err != kNoErr)
            return err;
        try {
            plugin = AllocatePlugin(data->self);
        } catch (const std::bad_alloc&) {
            plugin = nullptr;
        }
        if (!plugin) {
            ReleaseBlocks(data->basic);
            return kOutOfMemoryErr;
        }
        data->globals = plugin;
        try {
            err = plugin->StartupPlugin(static_cast<SPInterfaceMessage*>(message));
        } catch (const ai::Error& e) {
            err = e;
        } catch (...) {
            err = kCantHappenErr;
        }
        if (err != kNoErr) {
            // Whatever the start-up acquired goes back before the object does.
            try {
                plugin->ShutdownPlugin(static_cast<SPInterfaceMessage*>(message));
            } catch (...) {
            }
            delete plugin;
            data->globals = nullptr;
            ReleaseBlocks(data->basic);
        }
        return err;
    }
    if (!plugin)
        return kUnhandledMsgErr;
    if (Is(caller, kSPInterfaceCaller) && Is(selector, kSPInterfaceShutdownSelector)) {
        ASErr err = plugin->ShutdownPlugin(static_cast<SPInterfaceMessage*>(message));
        delete plugin;
        data->globals = nullptr;
        ReleaseBlocks(data->basic);
        return err;
    }
    if (Is(caller, kSPAccessCaller) && Is(selector, kSPAccessReloadSelector)) {
        FixupReload(plugin);
        return plugin->ReloadPlugin(static_cast<SPAccessMessage*>(message));
    }
    if (Is(caller, kSPAccessCaller) && Is(selector, kSPAccessUnloadSelector))
        return plugin->UnloadPlugin(static_cast<SPAccessMessage*>(message));
    return plugin->Message(caller, selector, message);
}

}

extern "C" __attribute__((visibility("default"))) ASErr PluginMain(char* caller, char* selector, void* message)
{
    if (!message)
        return kBadParameterErr;
    // No exception may unwind into the host.
    try {
        return Dispatch(caller, selector, message);
    } catch (const ai::Error& e) {
        return e;
    } catch (...) {
        return kCantHappenErr;
    }
}
