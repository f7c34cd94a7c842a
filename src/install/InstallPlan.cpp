// The installation plan: what the extraction thread will write, and the clean-up before it.
#include "install/Installation.h"

#include "payload/AttachFiles.h"
#include "utils/Dates.h"
#include "utils/InstUtils.h"

#include <shlobj.h>

#include <optional>

void TInstallation::BuildInstallPlan() {
    for (int component = 0; component < kComponentCount; ++component)
        AttachedFiles->ClearPlan(component);
    bool portable = IsPortable();
    // Before anything is planned, so that no file the plan counts on is removed.
    if (RemovesOldClipFiles(FComponents, FLastRunVer))
        RemoveOldClipFiles(portable);
    for (const TPlanRequest& request : PlanRequests(FComponents, FLastRunVer))
        PlanRequest(request, portable);
    if (!portable)
        WriteInstallStamp();
}

void TInstallation::PlanRequest(const TPlanRequest& request, bool portable) {
    std::optional<TLoggingSuspended> quiet;
    if (!request.Logged)
        quiet.emplace();
    std::string folder = request.Folder == pfDestination  ? FDestDir
                         : request.Folder == pfSpellcheck ? DataDir(dfSpellcheck, portable)
                                                          : DataDir(dfPublic, portable);
    // A portable destination spares existing files as the request says; any other has every
    // file written always, except the files that hold the user's own work.
    TOverwrite overwrite = !portable && !request.UserFile ? owAlways : owByMode;
    if (request.SavedAs)
        AttachedFiles->PlanFiles(request.Name, JoinPath(folder, request.SavedAs), request.Component,
                                 request.Mode, overwrite, ptFullPath);
    else
        AttachedFiles->PlanFiles(request.Name, folder, request.Component, request.Mode, overwrite,
                                 ptIntoFolder);
}

void TInstallation::RemoveOldClipFiles(bool portable) const {
    std::string base = FDestDir;
    if (!portable) {
        std::string documents = SpecialFolder(CSIDL_PERSONAL);
        base = documents.empty() ? "" : JoinPath(documents, "Corvella");
    }
    AddBackslash(base);
    // Nothing is removed relative to the current directory.
    if (!IsCanonicalAbsolutePath(base))
        return;
    DeleteTree(base + kOldClipFolder);
    for (const std::string& file : OldClipFiles())
        DeleteFileA((base + file).c_str());
}

void TInstallation::WriteInstallStamp() {
    FInstallStamp = CurrentOleDate();
    std::string hidden = DataDir(dfHidden, false);
    if (!hidden.empty())
        WriteTextFile(hidden + "install_stamp", OleDateBytes(FInstallStamp));
}
