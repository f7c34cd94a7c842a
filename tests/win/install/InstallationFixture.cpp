/*
 * Prepares each installation test inside a scratch folder. Overrides redirect the all-users data
 * folder and the documents folder to AppData and Documents inside it, and the product's registry
 * keys are deleted before and after each test. Restart replaces the attached-file list and the
 * installation, which then loads settings with no destination. Choose writes or deletes LastRunVer
 * before loading settings for a destination, so that load sees the value. The remaining helpers
 * read the log, the plans and the payload names back as line lists.
 */
#include "InstallationFixture.h"

#include <shlwapi.h>

namespace {

const char kProductKey[] = "Software\\Corvella Word Processor";
const char kInternalKey[] = "Software\\Corvella Word Processor\\Internal";
const char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvella Word Processor";

} // namespace

// FAppData and FDocuments are built from FScratch and then passed to the overrides, so the header
// must declare the members in that order.
InstallationFixture::InstallationFixture()
    : FAppData(FScratch.Path() + "AppData\\"), FDocuments(FScratch.Path() + "Documents\\"),
      FAppDataOverride(HKEY_LOCAL_MACHINE, "Common AppData", FAppData),
      FDocumentsOverride(HKEY_CURRENT_USER, "Personal", FDocuments) {
    // Both folders exist before any installation asks the shell for them.
    CreateDirectoryA(FAppData.c_str(), nullptr);
    CreateDirectoryA(FDocuments.c_str(), nullptr);
    ForgetSettings();
    InstallLog = std::make_unique<TStringList>();
    // The log and its suppress count are globals, so they are reset for each test.
    LogSuppressCount = 0;
    Restart();
}

InstallationFixture::~InstallationFixture() {
    // The installation is reset first, then the file list and log, and the flags and registry keys
    // are cleared so the next test starts clean.
    FInstallation.reset();
    AttachedFiles.reset();
    InstallLog.reset();
    LogSuppressCount = 0;
    InstallStarted = false;
    ForgetSettings();
}

void InstallationFixture::ForgetSettings() {
    SHDeleteKeyA(HKEY_CURRENT_USER, kProductKey);
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
}

void InstallationFixture::Restart() {
    // The old installation is destroyed before a new file list is made for its replacement.
    FInstallation.reset();
    AttachedFiles = std::make_unique<TAttachedFiles>();
    FInstallation = std::make_unique<TInstallation>();
    FInstallation->LoadSettings(std::nullopt);
}

void InstallationFixture::Choose(const std::string& destDir, TComponentSet components,
                                 int32_t lastRunVer) {
    // INT32_MAX stands for no earlier run, so the value is deleted rather than written.
    if (lastRunVer == INT32_MAX) {
        SHDeleteValueA(HKEY_CURRENT_USER, kInternalKey, "LastRunVer");
    } else {
        // The signed value is stored bit for bit as a REG_DWORD.
        DWORD version = static_cast<DWORD>(lastRunVer);
        SHSetValueA(HKEY_CURRENT_USER, kInternalKey, "LastRunVer", REG_DWORD, &version,
                    sizeof version);
    }
    FInstallation->LoadSettings(destDir);
    FInstallation->SetComponents(components);
}

TLines InstallationFixture::LogLines() {
    return InstallLog->Lines();
}

TLines InstallationFixture::Targets(int component) {
    TLines targets;
    for (const TFileToInstall& file : AttachedFiles->Plan(component))
        targets.push_back(file.Target);
    return targets;
}

// Builds a target for each payload entry whose name starts with prefix (rfind at position 0 tests
// for a prefix), placed under folder with the prefix kept.
TLines InstallationFixture::PayloadTargets(const std::string& prefix, const std::string& folder) {
    TLines targets;
    for (const TAttachedFile& entry : AttachedFiles->Entries())
        if (entry.Name.rfind(prefix, 0) == 0)
            targets.push_back(folder + entry.Name);
    return targets;
}

TLines InstallationFixture::PublicLines() {
    return AttachedFiles->PublicFiles.Lines();
}
