#include "OrvaneExportPlugin.h"
#include "OrvaneExportSuites.h"
#include "Launch.h"
#include "platform/Paths.h"

#include <wx/init.h>
#include <wx/strconv.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMenuGroup[] = "Print";
const char kMenuText[] = "Send to Orvane Pro 1";
const char kMenuKey[] = "sendtoov1";
const char kExportName[] = "/illustrator.ai";
// How long the export waits for Orvane: a second start answers within its own 10 s, a first start
// shows its window within seconds.
constexpr int kConfirmSeconds = 30;

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsSavedFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Orvane creates its data folder with "Import" on its first start; an export before that
// creates them the same way, private to the user.
bool MakeExportFolder(const std::string& folder)
{
    if (IsFolder(folder))
        return true;
    orvane::CreateUserDataDir(orvane::UserDataDir());
    if (!IsFolder(folder))
        mkdir(folder.c_str(), 0700);
    return IsFolder(folder);
}

// The parameter block lives as long as the export command.
struct ParamBlock {
    AIActionParamValueRef ref = nullptr;
    ~ParamBlock()
    {
        if (ref && sAIActionManager->AIDeleteActionParamValue)
            sAIActionManager->AIDeleteActionParamValue(ref);
    }
};

// Counts text frames and legacy text; false when the host cannot answer.
bool CountText(SPBasicSuite* basic, ai::int32* count)
{
    const void* suite = nullptr;
    if (basic->AcquireSuite(kAIMatchingArtSuite, kAIMatchingArtSuiteVersion, &suite) != kNoErr || !suite)
        return false;
    AIMatchingArtSpec specs[2] = {{kTextFrameArt, 0, 0}, {kLegacyTextArt, 0, 0}};
    AIArtHandle* matches = nullptr;
    AIErr err = static_cast<const AIMatchingArtSuite*>(suite)->GetMatchingArt(specs, 2, &matches, count);
    if (matches)
        sSPBlocks->FreeBlock(matches);
    basic->ReleaseSuite(kAIMatchingArtSuite, kAIMatchingArtSuiteVersion);
    return err == kNoErr;
}

}

Plugin* AllocatePlugin(SPPluginRef pluginRef)
{
    return new OrvaneExportPlugin(pluginRef);
}

void FixupReload(Plugin*)
{
    // Reloading keeps this library mapped, so the object is still what it was.
}

ASErr OrvaneExportPlugin::StartupPlugin(SPInterfaceMessage* message)
{
    ASErr err = Plugin::StartupPlugin(message);
    if (err != kNoErr)
        return err;
    err = AddMenus(message);
    wxInitialize();
    return err;
}

ASErr OrvaneExportPlugin::AddMenus(SPInterfaceMessage* message)
{
    AIPlatformAddMenuItemDataUS data{kMenuGroup, ai::UnicodeString(kMenuText, kAIPlatformCharacterEncoding)};
    AIMenuItemHandle item = nullptr;
    ASErr err = sAIMenu->AddMenuItem(message->d.self, kMenuKey, &data, 0, &item);
    if (err == kNoErr)
        sAIMenu->SetItemCmd(item, '1', 1);
    return err;
}

ASErr OrvaneExportPlugin::Message(char* caller, char* selector, void* message)
{
    ASErr err;
    try {
        err = Plugin::Message(caller, selector, message);
    } catch (const ai::Error& e) {
        err = e;
    } catch (...) {
        err = kCantHappenErr;
    }
    if (err == kNoErr || err == kUnhandledMsgErr)
        return kNoErr;
    ReportError(err, caller, selector, message);
    return err;
}

ASErr OrvaneExportPlugin::UpdateMenuItem(AIMenuMessage*)
{
    return kNoErr;
}

ASErr OrvaneExportPlugin::GoMenuItem(AIMenuMessage* message)
{
    SPBasicSuite* basic = message->d.basic;
    ParamBlock params;
    if (sAIActionManager->AINewActionParamValue(&params.ref) != kNoErr || !params.ref) {
        ErrorAlert(basic, "The drawing program had no memory left for the export; nothing was sent to Orvane.");
        return kNoErr;
    }

    // An empty path would mean the root of the file system.
    std::string folder = GetExportPath();
    if (folder.empty() || folder[0] != '/') {
        ErrorAlert(basic, "Orvane's Import folder could not be worked out, so the drawing was not sent to Orvane.");
        return kNoErr;
    }
    ai::UnicodeString target;
    try {
        target = ai::UnicodeString::FromPlatform(folder);
    } catch (const ai::Error&) {
        ErrorAlert(basic, "The path of Orvane's Import folder holds characters that cannot be used, so the drawing "
                          "was not sent to Orvane.");
        return kNoErr;
    }
    target.append(ai::UnicodeString(kExportName, kAIPlatformCharacterEncoding));
    std::string file = folder + kExportName;

    sAIActionManager->AIActionSetStringUS(params.ref, FourCharCode("name"), target);
    sAIActionManager->AIActionSetString(params.ref, FourCharCode("frmt"), "Adobe Illustrator Any Format Writer");
    sAIActionManager->AIActionSetInteger(params.ref, FourCharCode("crtr"), 6);
    sAIActionManager->AIActionSetInteger(params.ref, FourCharCode("ext."), 0);
    sAIActionManager->AIActionSetInteger(params.ref, FourCharCode("incl"), 0);

    ai::int32 textCount = 0;
    if (!CountText(basic, &textCount)) {
        // Saved without outlines, the text would silently go missing in Orvane.
        ErrorAlert(basic, "The drawing's text could not be looked up, so the drawing was not sent to Orvane.");
        return kNoErr;
    }

    if (!MakeExportFolder(folder)) {
        ErrorAlert(basic, "Orvane's Import folder could not be created:\n" + folder +
                              "\nThe drawing was not sent to Orvane.");
        return kNoErr;
    }
    // Whatever the save does, Orvane must never be started with the previous export.
    if (unlink(file.c_str()) != 0 && errno != ENOENT) {
        ErrorAlert(basic, "The previous export could not be replaced:\n" + file + "\n" + std::strerror(errno) +
                              "\nThe drawing was not sent to Orvane.");
        return kNoErr;
    }

    sAIActionManager->PlayActionEvent("adobe_selectAll", kDialogOff, nullptr);
    bool outlined = false;
    if (textCount > 0)
        outlined = sAIActionManager->PlayActionEvent("adobe_createOutline", kDialogOff, nullptr) == kNoErr;
    AIErr saved = sAIActionManager->PlayActionEvent("adobe_saveDocumentAs", kDialogOff, params.ref);
    // Only the conversion is taken back: an undo after a failed conversion would take back the
    // user's own last change.
    if (outlined)
        sAIUndo->UndoChanges();

    if (saved != kNoErr || !IsSavedFile(file)) {
        ErrorAlert(basic, "The drawing could not be saved as\n" + file + "\nIt was not sent to Orvane.");
        return kNoErr;
    }
    std::string failure = ExecuteOrvane();
    if (!failure.empty())
        ErrorAlert(basic, "The drawing was saved as\n" + file + "\nbut " + failure);
    return kNoErr;
}

std::string OrvaneExportPlugin::GetExportPath()
{
    wxString folder = orvane::ImportDir();
    wxCharBuffer bytes = folder.mb_str(wxConvLibc);
    if (!bytes.data() || bytes.length() == 0)
        return std::string();
    return std::string(bytes.data(), bytes.length());
}

std::string OrvaneExportPlugin::ExecuteOrvane()
{
    std::string folder = GetExportPath();
    if (folder.empty())
        return "Orvane could not be started: Orvane's Import folder could not be worked out.";
    std::string why;
    std::string program = orvane::plugin::FindProgram(&why);
    if (program.empty())
        return "Orvane could not be started: " + why;
    // One argument, the file; a running Orvane takes it over from the program started here,
    // which then ends at once with the hand-over's result. A first start shows its window.
    return orvane::plugin::StartAndConfirm({program, folder + kExportName}, kConfirmSeconds);
}
