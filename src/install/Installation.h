// The installation: its choices (the destination, the components, the scope of the shortcuts,
// the document types, the launch), what the last installation left for it (the saved choices and
// the version of the word processor that ran last), and its work: the plan with its data folders,
// the extraction thread, the logs, the settings and the uninstall entry, the association command,
// the shortcuts and the launch. The wizard shows and edits it page by page and asks it to act;
// the unattended mode drives it with no window.
#pragma once

#include "install/Associations.h"
#include "install/PlanRequests.h"
#include "payload/InstallThread.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The folders of the data that the installed program shares (GetDataDir).
enum TDataFolder : uint8_t { dfRoot, dfHidden, dfPublic, dfSpellcheck };

class TInstallation {
public:
    TInstallation() = default;
    TInstallation(const TInstallation&) = delete;
    TInstallation& operator=(const TInstallation&) = delete;

    // The saved settings and the uninstall entry (Settings.cpp).
    // The choices of the last installation, or the defaults, and the version of the word
    // processor that ran last. destDir (the command line's "-d") goes over the saved destination.
    void LoadSettings(const std::optional<std::string>& destDir);
    // Saves this run's choices for the next one and, unless the destination is portable,
    // registers the product for uninstallation.
    void SaveSettings();

    // The choices, as loaded until the wizard's pages change them.
    const std::string& DestDir() const { return FDestDir; }
    void SetDestDir(const std::string& destDir) { FDestDir = destDir; }
    // The program itself (component 0) and the components saved as checked.
    TComponentSet Components() const { return FComponents; }
    void SetComponents(TComponentSet components) { FComponents = components; }
    // Shortcuts for every user of the computer, or for the current user only.
    bool InstallToAll() const { return FInstallToAll; }
    void SetInstallToAll(bool allUsers) { FInstallToAll = allUsers; }
    // The document types to associate, a letter each ("EXTENSIONS").
    const std::string& Extensions() const { return FExtensions; }
    // The word processor is to be started when the installation is finished; saved as chosen.
    bool Launch() const { return FLaunch; }
    void SetLaunch(bool launch) { FLaunch = launch; }
    // The version that ran last ("LastRunVer"); INT32_MAX when none did.
    int32_t LastRunVer() const { return FLastRunVer; }
    // When the plan was built, as an OLE Automation date; 0 for a portable destination.
    double InstallStamp() const { return FInstallStamp; }

    // Where the installation goes (DataFolders.cpp).
    // True when the destination lies on a portable drive; asked afresh at every call.
    bool IsPortable() const;
    // name in the destination folder; nothing is created.
    std::string GetDestPath(const std::string& name) const;
    // The folder of kind, with a trailing backslash, made with its missing parents (outer
    // folders first, each logged unless logging is suspended) when it does not exist. On a
    // portable destination every kind is the destination, the spellchecker's being its
    // "Spellcheck\" subfolder. Empty when neither the all-users data folder nor the documents
    // folder is known.
    std::string GetDataDir(TDataFolder kind) const;
    // The bytes a component needs on the destination's drive, each file in whole clusters.
    int64_t ComponentSize(int component) const;
    // The bytes the user may still use on the destination's drive; none when the drive (a share
    // out of reach) does not answer.
    std::optional<int64_t> AvailableSpace() const;

    // Fills the reader's plan lists with the chosen components' files, removes the files of
    // old clip libraries and, on a destination that is not portable, writes "install_stamp"
    // (InstallPlan.cpp).
    void BuildInstallPlan();

    // The run, in its order (Installation.cpp, ShellIntegration.cpp).
    // Prepares the install log, plans the chosen components and starts the extraction thread,
    // which reports through InstallStatus. Raises when the thread cannot start.
    void StartInstallation();
    // Unless the destination is portable: the word processor is asked to register the chosen
    // document types, and its shortcuts are made.
    void Integrate(const TDocumentTypes& chosen);
    // Adds this installation's public files to Update.log unless the destination is portable,
    // then starts the word processor when launch says so. Failures to read or write Update.log
    // raise, before the start.
    void Finish(bool launch);
    // Waits until the extraction thread, if one was started, has ended: one that still extracts
    // stops after its current file. Then, once the installation has started, saves the settings
    // and the install log.
    void End();

    // The logs (Logs.cpp).
    // Adds this installation's public data files to Update.log in the data root, under the
    // install stamp. Failures to read or write it raise.
    void WriteUpdateLog() const;

private:
    // The install log of this run: the destination's Install.log as it was, unless the
    // destination is portable.
    void PrepareInstallLog();
    // Writes the install log to the destination's Install.log, unless the destination is
    // portable; a failure is ignored.
    void SaveInstallLog() const;
    void RegisterDocumentTypes(const TDocumentTypes& chosen);
    void MakeShortcuts() const;
    // GetDataDir for a destination whose kind is known already.
    std::string DataDir(TDataFolder kind, bool portable) const;
    void PlanRequest(const TPlanRequest& request, bool portable);
    void RemoveOldClipFiles(bool portable) const;
    // For a destination that is not portable.
    void WriteInstallStamp();

    std::string FDestDir;
    // Bit n: row n of the component page was checked at the last installation.
    uint32_t FSavedComps = 0;
    TComponentSet FComponents = 0;
    bool FInstallToAll = true;
    std::string FExtensions;
    bool FLaunch = true;
    int32_t FLastRunVer = INT32_MAX;
    double FInstallStamp = 0;
    std::unique_ptr<TInstallThread> FInstallThread;
};

// True when some top-level window carries the word processor's running-instance marker.
bool IsProgramRunning();
