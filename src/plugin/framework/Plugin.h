// The plug-in framework: one object per loaded plug-in, created on start-up in the host's memory,
// with virtual handlers for the host's messages.
#pragma once

#include "host/AISuites.h"

#include <cstddef>
#include <string>

class Plugin {
public:
    explicit Plugin(SPPluginRef pluginRef);
    virtual ~Plugin();

    // The object lives in a block of the host's "SP Blocks Suite".
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Acquires the plug-in's suite table.
    virtual ASErr StartupPlugin(SPInterfaceMessage* message);
    // Releases the suite table.
    virtual ASErr ShutdownPlugin(SPInterfaceMessage* message);
    // The host drops the plug-in's code but keeps its globals: the suites go back meanwhile.
    virtual ASErr UnloadPlugin(SPAccessMessage* message);
    virtual ASErr ReloadPlugin(SPAccessMessage* message);
    // Dispatches "AI Menu" / "AI Go" and "AI Update"; anything else is answered kUnhandledMsgErr.
    virtual ASErr Message(char* caller, char* selector, void* message);
    virtual ASErr GoMenuItem(AIMenuMessage* message);
    virtual ASErr UpdateMenuItem(AIMenuMessage* message);

    // Tells the user about an error that a message handler returned.
    void ReportError(ASErr error, char* caller, char* selector, void* message);
    // Shows a text in the host's error alert; without one it goes to the standard error stream.
    static void ErrorAlert(SPBasicSuite* basic, const std::string& text);

    const char* GetPluginName() const { return fPluginName; }
    SPPluginRef GetPluginRef() const { return fPluginRef; }

protected:
    SPPluginRef fPluginRef;
    char fPluginName[64];
    bool fSuitesAcquired = false;
};

// Hooks every plug-in built on the framework supplies.
Plugin* AllocatePlugin(SPPluginRef pluginRef);
void FixupReload(Plugin* plugin);

// The blocks suite the framework allocates plug-in objects from; set by PluginMain.
extern SPBlocksSuite* gPluginBlocks;
