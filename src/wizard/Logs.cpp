// The logs the installed program reads: Update.log.
#include "wizard/MainDlg.h"

#include "payload/AttachFiles.h"
#include "utils/InstUtils.h"
#include "wizard/UpdateLog.h"

void TMainDlgForm::WriteUpdateLog() const {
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
}
