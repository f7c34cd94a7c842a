// The installed word processor in the system: the document types it is asked to register, its
// shortcuts in the programs menu and on the desktop, and its start when the installation is
// finished.
#include "install/Installation.h"

#include "utils/InstUtils.h"
#include "utils/SetupLog.h"

#include <shlobj.h>

namespace {

const char kShortcutName[] = "Corvella Word Processor.lnk";
const char kShortcutDescription[] =
    "Compact, fast-loading, but still powerful and efficient word processor.";

// The shortcut's two places, each for every user of the computer and for the current user.
struct TShortcutPlace {
    int AllUsers;
    int CurrentUser;
};
constexpr TShortcutPlace kShortcutPlaces[] = {
    {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS},
    {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY},
};

// Starts the word processor with command, not waiting for it; its outcome is logged only.
void Start(const std::string& command) {
    // Values above 31 tell of a start.
    if (WinExec(command.c_str(), SW_SHOW) > 31)
        SetupLog.Step("Started " + command);
    else
        SetupLog.Failure("The word processor could not be started: " + command);
}

} // namespace

void TInstallation::Integrate(const TDocumentTypes& chosen) {
    if (IsPortable())
        return;
    RegisterDocumentTypes(chosen);
    MakeShortcuts();
}

void TInstallation::RegisterDocumentTypes(const TDocumentTypes& chosen) {
    FExtensions = DocumentTypeLetters(chosen);
    // The program's path is quoted: it holds blanks as a rule.
    std::string command = "\"" + GetDestPath("cwp.exe") + "\" " + AssociationArguments(chosen);
    Start(command);
}

void TInstallation::MakeShortcuts() const {
    for (const TShortcutPlace& place : kShortcutPlaces) {
        std::string target = SpecialFolder(FInstallToAll ? place.AllUsers : place.CurrentUser);
        std::string other = SpecialFolder(FInstallToAll ? place.CurrentUser : place.AllUsers);
        if (target.empty())
            target = other;
        // One shortcut per place: the one an installation for the other scope left goes.
        if (!other.empty())
            DeleteFileA(JoinPath(other, kShortcutName).c_str());
        // Without either folder there is no place for it, and never the current directory.
        if (target.empty())
            continue;
        std::string link = JoinPath(target, kShortcutName);
        if (CreateShortcut(link, GetDestPath("cwp.exe"), FDestDir, kShortcutDescription))
            SetupLog.Step("Shortcut made: " + link);
        else
            SetupLog.Failure("The shortcut " + link + " could not be made.");
    }
}

void TInstallation::Finish(bool launch) {
    if (!IsPortable())
        WriteUpdateLog();
    if (launch)
        Start("\"" + GetDestPath("cwp.exe") + "\"");
}
