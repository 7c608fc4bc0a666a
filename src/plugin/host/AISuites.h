// The drawing program's suites that the export plug-in uses, each a table of functions acquired
// by exact name and version.
#pragma once

#include "host/SPBasic.h"
#include "framework/UnicodeString.h"

// ---- menus ----
#define kAIMenuSuite "AI Menu Suite"
#define kAIMenuSuiteVersion 1011
#define kCallerAIMenu "AI Menu"
#define kSelectorAIGoMenuItem "AI Go"
#define kSelectorAIUpdateMenuItem "AI Update"

typedef struct _AIMenuItem* AIMenuItemHandle;

struct AIPlatformAddMenuItemDataUS {
    const char* groupName;
    ai::UnicodeString itemText;
};

struct AIMenuSuite {
    AIErr(ASAPI* AddMenuItem)(SPPluginRef self, const char* inKey, AIPlatformAddMenuItemDataUS* data,
                              ai::int32 options, AIMenuItemHandle* menuItem);
    AIErr(ASAPI* SetItemCmd)(AIMenuItemHandle menuItem, char cmdChar, ai::int16 modifiers);
};

struct AIMenuMessage {
    SPMessageData d;
    AIMenuItemHandle menuItem;
};

// ---- Unicode strings: the plug-in's strings are self-contained; it only holds the suite ----
#define kAIUnicodeStringSuite "AI Unicode String Suite"
#define kAIUnicodeStringSuiteVersion 1008
struct AIUnicodeStringSuite;

// ---- actions ----
#define kAIActionManagerSuite "AI Action Manager Suite"
#define kAIActionManagerSuiteVersion 1005

typedef struct _AIActionParamValue* AIActionParamValueRef;
typedef ai::uint32 ActionParamKeyID;
typedef ai::int32 ActionDialogStatus;
constexpr ActionDialogStatus kDialogOff = 3;

struct AIActionManagerSuite {
    AIErr(ASAPI* AINewActionParamValue)(AIActionParamValueRef* param);
    AIErr(ASAPI* AIDeleteActionParamValue)(AIActionParamValueRef param);
    AIErr(ASAPI* AIActionSetStringUS)(AIActionParamValueRef param, ActionParamKeyID key,
                                      const ai::UnicodeString& value);
    AIErr(ASAPI* AIActionSetString)(AIActionParamValueRef param, ActionParamKeyID key, const char* value);
    AIErr(ASAPI* AIActionSetInteger)(AIActionParamValueRef param, ActionParamKeyID key, ai::int32 value);
    AIErr(ASAPI* PlayActionEvent)(const char* eventName, ActionDialogStatus dialogStatus,
                                  AIActionParamValueRef parameters);
};

// ---- undo ----
#define kAIUndoSuite "AI Undo Suite"
#define kAIUndoSuiteVersion 1007

struct AIUndoSuite {
    AIErr(ASAPI* UndoChanges)();
};

// ---- art queries ----
#define kAIMatchingArtSuite "AI Matching Art Suite"
#define kAIMatchingArtSuiteVersion 1007

typedef struct _AIArt* AIArtHandle;
constexpr ai::int16 kTextFrameArt = 12;
constexpr ai::int16 kLegacyTextArt = 15;

struct AIMatchingArtSpec {
    ai::int16 type;
    ai::int32 whichAttr;
    ai::int32 attr;
};

struct AIMatchingArtSuite {
    // The list comes in a block of the "SP Blocks Suite"; the caller frees it.
    AIErr(ASAPI* GetMatchingArt)(AIMatchingArtSpec* specs, ai::int16 numSpecs, AIArtHandle** matches,
                                 ai::int32* numMatches);
};

// ---- messages to the user ----
#define kAIUserSuite "AI User Suite"
#define kAIUserSuiteVersion 1

struct AIUserSuite {
    void(ASAPI* ErrorAlert)(const ai::UnicodeString& text);
};
