// The run of an installation from its start to what is saved after it, and the word processor's
// running instances, which hold it back.
#include "install/Installation.h"

#include "install/ResConst.h"
#include "payload/AttachFiles.h"
#include "utils/InstUtils.h"
#include "utils/SetupLog.h"

namespace {

const char kRunningMarker[] = "1.x Birch Gale";

BOOL CALLBACK FindMarkedWindow(HWND window, LPARAM found) {
    if (GetPropA(window, kRunningMarker)) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

} // namespace

bool IsProgramRunning() {
    bool found = false;
    EnumWindows(FindMarkedWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void TInstallation::StartInstallation() {
    bool portable = IsPortable();
    SetupLog.Step("Installing into \"" + FDestDir + "\"" + (portable ? ", a portable drive" : ""));
    std::string components;
    for (int component = 0; component < kComponentCount; ++component)
        if (FComponents & ComponentBit(component))
            components += std::string(components.empty() ? "" : ", ") + ComponentNames[component];
    SetupLog.Step("Components: " + components);
    if (!portable)
        SetupLog.Step(FInstallToAll ? "Shortcuts for every user" : "Shortcuts for the current user");
    PrepareInstallLog();
    InstallStarted = true;
    BuildInstallPlan();
    size_t files = 0;
    for (int component = 0; component < kComponentCount; ++component)
        files += AttachedFiles->Plan(component).size();
    SetupLog.Step("Planned " + std::to_string(files) + " files of " +
                  std::to_string(AttachedFiles->TotalPlannedSize()) + " bytes");
    FInstallThread = std::make_unique<TInstallThread>();
}

void TInstallation::End() {
    // After a quit the extraction thread completes the file it writes, and logs it.
    if (FInstallThread)
        FInstallThread->WaitFor();
    if (!InstallStarted)
        return;
    SaveSettings();
    SetupLog.Step(IsPortable() ? "Choices saved"
                               : "Choices saved, and the product registered for uninstallation");
    SaveInstallLog();
}
