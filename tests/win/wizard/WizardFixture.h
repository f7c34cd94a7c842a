// The wizard on a hidden form with the sample payload's reader, as start-up makes them, an
// empty install log with logging on, and the all-users data and documents folders pointed at
// folders of the test's own. The choices of the earlier pages are set directly.
#pragma once

#include "utils/Scratch.h"

#include "payload/AttachFiles.h"
#include "wizard/MainDlg.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using TLines = std::vector<std::string>;

constexpr TComponentSet kEveryComponent = 0x3F;

class WizardFixture : public testing::Test {
protected:
    WizardFixture();
    ~WizardFixture() override;

    // A new reader and wizard, as the next run of the setup has; folders and log stay.
    void Restart();
    // The destination, the chosen components and the "LastRunVer" of an earlier version.
    void Choose(const std::string& destDir, TComponentSet components,
                int32_t lastRunVer = INT32_MAX);
    TMainDlgForm& Form() { return *FForm; }
    double InstallStamp() const { return FForm->FInstallStamp; }
    int32_t LastRunVer() const { return FForm->FLastRunVer; }

    static TLines LogLines();
    // The targets of a plan list, in plan order.
    static TLines Targets(int component);
    // The targets of the payload's entries below prefix when planned into folder.
    static TLines PayloadTargets(const std::string& prefix, const std::string& folder);
    static TLines PublicLines();

    TScratchFolder FScratch;
    // The all-users data folder and the documents folder, with trailing backslashes.
    const std::string FAppData, FDocuments;
    TShellFolderOverride FAppDataOverride, FDocumentsOverride;

private:
    std::unique_ptr<TMainDlgForm> FForm;
};
