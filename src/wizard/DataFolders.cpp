// Where the installation goes: the destination, its kind, and the data folders.
#include "wizard/MainDlg.h"

#include "utils/InstUtils.h"

#include <shlobj.h>

bool TMainDlgForm::IsPortable() const {
    return IsPortableDrive(FDestDir);
}

std::string TMainDlgForm::GetDestPath(const std::string& name) const {
    return JoinPath(FDestDir, name);
}

std::string TMainDlgForm::GetDataDir(TDataFolder kind) const {
    return DataDir(kind, IsPortable());
}

std::string TMainDlgForm::DataDir(TDataFolder kind, bool portable) const {
    std::string folder;
    if (portable) {
        folder = JoinPath(FDestDir, kind == dfSpellcheck ? "Spellcheck" : "");
    } else if (kind == dfRoot) {
        folder = SpecialFolder(CSIDL_COMMON_APPDATA);
        if (folder.empty())
            folder = SpecialFolder(CSIDL_PERSONAL);
        // Without either there is no data root, and never one in the current directory.
        if (!folder.empty())
            folder = JoinPath(folder, "Corvella");
    } else {
        // The outer folder first, so that it is made (and logged) before this one.
        std::string outer = DataDir(kind == dfSpellcheck ? dfPublic : dfRoot, portable);
        const char* name = kind == dfHidden ? "Hidden" : kind == dfPublic ? "Public" : "Spellcheck";
        if (!outer.empty())
            folder = outer + name;
    }
    AddBackslash(folder);
    ForceFolder(folder);
    return folder;
}
