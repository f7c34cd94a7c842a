// The program's entry and its whole life: the process-wide preparations, the command line, the
// refusal of older systems, the wizard shown modally or the unattended installation, what the
// run did saved, and the release of everything in a fixed order.
#include "framework/Application.h"
#include "framework/MessageDialog.h"
#include "framework/SystemLibrary.h"
#include "install/Installation.h"
#include "payload/AttachFiles.h"
#include "startup/CommandLine.h"
#include "startup/Preparation.h"
#include "startup/Unattended.h"
#include "utils/InstUtils.h"
#include "utils/SetupLog.h"
#include "wizard/MainDlg.h"

#include <ole2.h>

#include <cstdlib>
#include <memory>

namespace {

// A planted DLL beside the program (a download folder) must never be loaded: the system
// folder is the only place libraries come from.
void RestrictDllSearch() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (auto setDefault = ProcAddress<BOOL(WINAPI*)(DWORD)>(kernel, "SetDefaultDllDirectories"))
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (auto setMode = ProcAddress<BOOL(WINAPI*)(DWORD)>(kernel, "SetSearchPathMode"))
        setMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
    SetDllDirectoryA("");
}

bool IsWindows2000OrLater() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    return info.dwMajorVersion > 4 && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

class TOleScope {
public:
    TOleScope() { OleInitialize(nullptr); }
    TOleScope(const TOleScope&) = delete;
    TOleScope& operator=(const TOleScope&) = delete;
    ~TOleScope() { OleUninitialize(); }
};

const char kTitle[] = "Corvella Word Processor - Setup";
const char kTooOld[] = "This program requires Windows 2000 or later.";
const char kUsage[] = "Usage: setup.exe [/S] [-dFOLDER] [/LOG=FILE] [/?]\n"
                      "\n"
                      "/S: installs without any window, with the choices of the last "
                      "installation or the defaults.\n"
                      "-dFOLDER: installs into FOLDER.\n"
                      "/LOG=FILE: writes every step and failure, with its time, to FILE.\n"
                      "/?: shows this message.\n"
                      "\n"
                      "Exit codes with /S:\n"
                      "0  installed\n"
                      "1  an unexpected failure\n"
                      "2  a file could not be written\n"
                      "3  Corvella Word Processor is running\n"
                      "4  not enough disk space\n"
                      "5  the destination cannot be used\n"
                      "6  Windows is too old";

// The wizard with the installation's choices, shown modally until it closes; then freed.
TExitCode RunWizard(std::unique_ptr<TMainDlgForm> wizard) {
    wizard->ShowChoices();
    int result = wizard->ShowModal();
    SetupLog.Step(result == mrOk ? "The wizard was finished" : "The wizard was closed");
    return ecOk;
}

TExitCode Run(const TCommandLine& commandLine) {
    bool admitted = IsWindows2000OrLater();
    ResolveEntryPoints();
    TOleScope ole;
    if (commandLine.Usage) {
        MessageBoxA(nullptr, kUsage, kTitle, MB_OK | MB_ICONINFORMATION);
        return ecOk;
    }
    if (!admitted) {
        SetupLog.Failure(kTooOld);
        if (commandLine.Unattended)
            return ecOldWindows;
        MessageBoxA(nullptr, kTooOld, nullptr, MB_OK | MB_ICONWARNING);
        return ecOk;
    }
    // The payload is read and checked while the application and the wizard's window are set up.
    TPreparation preparation;
    // The unattended mode makes no window at all, not even the application's hidden one.
    if (!commandLine.Unattended) {
        Application.Initialize();
        RegisterControlClasses();
        Application.SetIcon(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)));
        Application.SetTitle(kTitle);
    }
    TExitCode code;
    {
        TInstallation installation;
        // The wizard's window is built while the payload is being prepared. Only a payload that
        // has passed its checks lets the settings be read (which makes their keys) and the
        // wizard show.
        auto wizard =
            commandLine.Unattended ? nullptr : std::make_unique<TMainDlgForm>(installation);
        AttachedFiles = preparation.Wait(/*mayShowWindow=*/!commandLine.Unattended);
        installation.LoadSettings(commandLine.DestDir);
        code = wizard ? RunWizard(std::move(wizard)) : InstallUnattended(installation);
        installation.End();
    }
    AttachedFiles.reset();
    return code;
}

// A failure that nothing handled ends the program, with a message unless no window may show.
void ReportFailure(const std::string& text, bool unattended) {
    SetupLog.Failure(text);
    if (!unattended)
        MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

} // namespace

// Nothing here prints the name of an exception that ends the process (the last-resort handler
// shows it), so the library's demangling terminate handler is not linked in.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    RestrictDllSearch();
    bool unattended = false;
    int code = ecFailure;
    try {
        TCommandLine commandLine =
            ParseCommandLine(std::vector<std::string>(__argv + 1, __argv + __argc));
        unattended = commandLine.Unattended;
        if (!commandLine.LogPath.empty())
            SetupLog.Open(commandLine.LogPath);
        SetupLog.Step(std::string("Setup started: ") + GetCommandLineA());
        code = Run(commandLine);
    } catch (const std::exception& e) {
        ReportFailure(std::string("Exception ") + ExceptionClassName(e), unattended);
    } catch (...) {
        ReportFailure("Exception", unattended);
    }
    SetupLog.Step("Exit code " + std::to_string(code));
    return code;
}
