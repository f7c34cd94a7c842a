// An installation with the sample payload's reader, as start-up makes them, an empty install log
// with logging on, no saved choices, and the all-users data and documents folders pointed at
// folders of the test's own. The choices are what the next run of the setup would find.
#pragma once

#include "utils/Scratch.h"

#include "install/Installation.h"
#include "payload/AttachFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using TLines = std::vector<std::string>;

constexpr TComponentSet kEveryComponent = 0x3F;

class InstallationFixture : public testing::Test {
protected:
    InstallationFixture();
    ~InstallationFixture() override;

    // A new reader and installation with the saved choices, as the next run of the setup has;
    // folders, log and registry stay.
    void Restart();
    // The destination given with "-d", the components chosen, and the "LastRunVer" that an
    // earlier version of the word processor left (none for INT32_MAX).
    void Choose(const std::string& destDir, TComponentSet components,
                int32_t lastRunVer = INT32_MAX);
    TInstallation& Installation() { return *FInstallation; }

    static TLines LogLines();
    // The targets of a plan list, in plan order.
    static TLines Targets(int component);
    // The targets of the payload's entries below prefix when planned into folder.
    static TLines PayloadTargets(const std::string& prefix, const std::string& folder);
    static TLines PublicLines();
    // The choices and the uninstall entry that installations save.
    static void ForgetSettings();

    TScratchFolder FScratch;
    // The all-users data folder and the documents folder, with trailing backslashes.
    const std::string FAppData, FDocuments;
    TShellFolderOverride FAppDataOverride, FDocumentsOverride;

private:
    std::unique_ptr<TInstallation> FInstallation;
};
