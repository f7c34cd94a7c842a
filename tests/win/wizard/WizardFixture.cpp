#include "WizardFixture.h"

WizardFixture::WizardFixture()
    : FAppData(FScratch.Path() + "AppData\\"), FDocuments(FScratch.Path() + "Documents\\"),
      FAppDataOverride(HKEY_LOCAL_MACHINE, "Common AppData", FAppData),
      FDocumentsOverride(HKEY_CURRENT_USER, "Personal", FDocuments) {
    static bool registered = (RegisterControlClasses(), true);
    (void)registered;
    CreateDirectoryA(FAppData.c_str(), nullptr);
    CreateDirectoryA(FDocuments.c_str(), nullptr);
    InstallLog = std::make_unique<TStringList>();
    LogSuppressCount = 0;
    Restart();
}

WizardFixture::~WizardFixture() {
    FForm.reset();
    AttachedFiles.reset();
    InstallLog.reset();
    LogSuppressCount = 0;
    NameIsFullPath = false;
}

void WizardFixture::Restart() {
    FForm.reset();
    AttachedFiles = std::make_unique<TAttachedFiles>();
    FForm = std::make_unique<TMainDlgForm>();
}

void WizardFixture::Choose(const std::string& destDir, TComponentSet components,
                           int32_t lastRunVer) {
    FForm->FDestDir = destDir;
    FForm->FComponents = components;
    FForm->FLastRunVer = lastRunVer;
}

TLines WizardFixture::LogLines() {
    return InstallLog->Lines();
}

TLines WizardFixture::Targets(int component) {
    TLines targets;
    for (const TFileToInstall& file : AttachedFiles->Plan(component))
        targets.push_back(file.Target);
    return targets;
}

TLines WizardFixture::PayloadTargets(const std::string& prefix, const std::string& folder) {
    TLines targets;
    for (const TAttachedFile& entry : AttachedFiles->Entries())
        if (entry.Name.rfind(prefix, 0) == 0)
            targets.push_back(folder + entry.Name);
    return targets;
}

TLines WizardFixture::PublicLines() {
    return AttachedFiles->PublicFiles.Lines();
}
