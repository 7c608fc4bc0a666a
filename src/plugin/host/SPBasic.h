// The host's basic services: suites acquired by name and version, and the data every message
// carries. The host hands the plug-in's `globals` back unchanged with every later message.
#pragma once

#include "host/ASTypes.h"

#include <cstddef>

typedef struct SPPlugin* SPPluginRef;

// Callers and selectors of the messages the plug-in answers.
#define kSPInterfaceCaller "SP Interface"
#define kSPInterfaceStartupSelector "Startup"
#define kSPInterfaceShutdownSelector "Shutdown"
#define kSPAccessCaller "SP Access"
#define kSPAccessReloadSelector "Reload"
#define kSPAccessUnloadSelector "Unload"

struct SPBasicSuite {
    ASErr(ASAPI* AcquireSuite)(const char* name, ai::int32 version, const void** suite);
    ASErr(ASAPI* ReleaseSuite)(const char* name, ai::int32 version);
};

struct SPMessageData {
    ai::int32 SPCheck;
    SPPluginRef self;
    void* globals;
    SPBasicSuite* basic;
};

struct SPInterfaceMessage {
    SPMessageData d;
};

struct SPAccessMessage {
    SPMessageData d;
};

#define kSPBlocksSuite "SP Blocks Suite"
#define kSPBlocksSuiteVersion 2

// Memory owned by the host: the plug-in object and lists the host hands out live here.
struct SPBlocksSuite {
    ASErr(ASAPI* AllocateBlock)(std::size_t size, void** block);
    ASErr(ASAPI* FreeBlock)(void* block);
};
