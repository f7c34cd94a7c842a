// The logs the installed program reads: Install.log in the destination, Update.log in the data
// root.
#include "install/Installation.h"

#include "install/UpdateLog.h"
#include "payload/AttachFiles.h"
#include "utils/InstUtils.h"
#include "utils/SetupLog.h"

void TInstallation::PrepareInstallLog() {
    InstallLog = std::make_unique<TStringList>();
    if (IsPortable())
        return;
    InstallLogPath = GetDestPath("Install.log");
    // The lines of earlier installations into this folder stay, and are not repeated.
    if (FileExists(InstallLogPath)) {
        try {
            InstallLog->LoadFromFile(InstallLogPath);
        } catch (const Exception&) {
        }
    }
}

void TInstallation::SaveInstallLog() const {
    if (!InstallLog || IsPortable())
        return;
    try {
        InstallLog->SaveToFile(InstallLogPath);
        SetupLog.Step("Install.log saved");
    } catch (const Exception& e) {
        // The installed program makes do without it: the run goes on.
        SetupLog.Failure(e.Message(), GetLastError());
    }
}

void TInstallation::WriteUpdateLog() const {
    const TStringList& placed = AttachedFiles->PublicFiles;
    if (placed.Count() == 0)
        return;
    std::string root = GetDataDir(dfRoot);
    // Public files lie under the data root, so it was known when they were planned.
    if (root.empty())
        return;
    std::string path = root + "Update.log";
    TStringList log;
    if (FileExists(path))
        log.LoadFromFile(path);
    TStringList(MergeUpdateLog(log.Lines(), placed.Lines(), FInstallStamp, CompareLogLines))
        .SaveToFile(path);
    SetupLog.Step("Update.log written");
}
