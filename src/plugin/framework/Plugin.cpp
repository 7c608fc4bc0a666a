/*
 * Implements the plug-in object's life: its memory comes from the host's blocks suite, start-up
 * and reload acquire the suite table, shutdown and unload give it back. fSuitesAcquired links
 * these four, so an acquired table is released once even when a shutdown follows an unload. Menu
 * messages go to virtual handlers that do nothing by default, and error texts end in the host's
 * alert or on stderr.
 */
#include "framework/Plugin.h"
#include "framework/Suites.h"

#include <cstdio>
#include <cstring>
#include <new>

// Held apart from sSPBlocks, which ShutdownPlugin clears: the object is deleted after that and
// still needs FreeBlock.
SPBlocksSuite* gPluginBlocks = nullptr;

Plugin::Plugin(SPPluginRef pluginRef) : fPluginRef(pluginRef)
{
    std::strcpy(fPluginName, "Plugin");
}

Plugin::~Plugin() = default;

void* Plugin::operator new(std::size_t size)
{
    void* block = nullptr;
    // Throwing keeps the constructor from running on a null block; Dispatch turns it into
    // kOutOfMemoryErr.
    if (!gPluginBlocks || gPluginBlocks->AllocateBlock(size, &block) != kNoErr || !block)
        throw std::bad_alloc();
    return block;
}

void Plugin::operator delete(void* block)
{
    if (block && gPluginBlocks)
        gPluginBlocks->FreeBlock(block);
}

ASErr Plugin::StartupPlugin(SPInterfaceMessage* message)
{
    ASErr err = AcquireSuites(message->d.basic, gImportSuites);
    // On failure AcquireSuites has already released what it got, so the flag stays false and the
    // ShutdownPlugin that follows releases nothing.
    fSuitesAcquired = err == kNoErr;
    return err;
}

ASErr Plugin::ShutdownPlugin(SPInterfaceMessage* message)
{
    if (fSuitesAcquired)
        ReleaseSuites(message->d.basic, gImportSuites);
    fSuitesAcquired = false;
    return kNoErr;
}

ASErr Plugin::UnloadPlugin(SPAccessMessage* message)
{
    if (fSuitesAcquired)
        ReleaseSuites(message->d.basic, gImportSuites);
    fSuitesAcquired = false;
    return kNoErr;
}

ASErr Plugin::ReloadPlugin(SPAccessMessage* message)
{
    if (fSuitesAcquired)
        return kNoErr;
    ASErr err = AcquireSuites(message->d.basic, gImportSuites);
    fSuitesAcquired = err == kNoErr;
    return err;
}

ASErr Plugin::Message(char* caller, char* selector, void* message)
{
    if (std::strcmp(caller, kCallerAIMenu) == 0) {
        if (std::strcmp(selector, kSelectorAIGoMenuItem) == 0)
            return GoMenuItem(static_cast<AIMenuMessage*>(message));
        if (std::strcmp(selector, kSelectorAIUpdateMenuItem) == 0)
            return UpdateMenuItem(static_cast<AIMenuMessage*>(message));
    }
    return kUnhandledMsgErr;
}

ASErr Plugin::GoMenuItem(AIMenuMessage*) { return kNoErr; }

ASErr Plugin::UpdateMenuItem(AIMenuMessage*) { return kNoErr; }

void Plugin::ReportError(ASErr error, char* caller, char* selector, void* message)
{
    char code[16];
    bool printable = true;
    // An error whose four bytes are all printable ASCII is shown as a code: 0x43414E54 gives
    // 'CANT'. One such as 5 has zero bytes and is shown as a number.
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned c = (ai::uint32(error) >> shift) & 0xFF;
        printable = printable && c >= 0x20 && c < 0x7F;
    }
    if (printable)
        std::snprintf(code, sizeof code, "'%c%c%c%c'", char(ai::uint32(error) >> 24), char(ai::uint32(error) >> 16),
                      char(ai::uint32(error) >> 8), char(error));
    else
        std::snprintf(code, sizeof code, "%d", int(error));
    // Without a message, the basic suite of the last dispatched one serves.
    SPBasicSuite* basic = message ? static_cast<SPMessageData*>(message)->basic : sSPBasic;
    ErrorAlert(basic, std::string("The plug-in could not finish \"") + (selector ? selector : "") + "\" of \"" +
                          (caller ? caller : "") + "\" (error " + code + ").");
}

void Plugin::ErrorAlert(SPBasicSuite* basic, const std::string& text)
{
    const void* suite = nullptr;
    if (basic && basic->AcquireSuite(kAIUserSuite, kAIUserSuiteVersion, &suite) == kNoErr && suite) {
        // UnicodeString throws on invalid UTF-8; catching that here lets the ReleaseSuite below
        // still run.
        try {
            static_cast<const AIUserSuite*>(suite)->ErrorAlert(ai::UnicodeString(text));
        } catch (const ai::Error&) {
            // A text that is not valid UTF-8 can only come from a broken path: say so plainly.
            static_cast<const AIUserSuite*>(suite)->ErrorAlert(ai::UnicodeString(
                "The plug-in failed, and the reason contains characters that cannot be shown."));
        }
        basic->ReleaseSuite(kAIUserSuite, kAIUserSuiteVersion);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}
