// The run of an installation from its start to what is saved after it, and the word processor's
// running instances, which hold it back.
#include "install/Installation.h"

#include "utils/InstUtils.h"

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
    PrepareInstallLog();
    InstallStarted = true;
    BuildInstallPlan();
    FInstallThread = std::make_unique<TInstallThread>();
}

void TInstallation::End() {
    // After a quit the extraction thread completes the file it writes, and logs it.
    if (FInstallThread)
        FInstallThread->WaitFor();
    if (!InstallStarted)
        return;
    SaveSettings();
    SaveInstallLog();
}
