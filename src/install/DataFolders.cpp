// Where the installation goes: the destination, its kind, its free space, and the data folders.
#include "install/Installation.h"

#include "install/ResConst.h"
#include "payload/AttachFiles.h"
#include "utils/InstUtils.h"

#include <shlobj.h>

#include <algorithm>

bool TInstallation::IsPortable() const {
    return IsPortableDrive(FDestDir);
}

std::string TInstallation::GetDestPath(const std::string& name) const {
    return JoinPath(FDestDir, name);
}

std::string TInstallation::GetDataDir(TDataFolder kind) const {
    return DataDir(kind, IsPortable());
}

std::string TInstallation::DataDir(TDataFolder kind, bool portable) const {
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

int64_t TInstallation::ComponentSize(int component) const {
    return AttachedFiles->ComponentSize(ComponentFiles.at(static_cast<size_t>(component)),
                                        FDestDir);
}

std::optional<int64_t> TInstallation::AvailableSpace() const {
    // A network path's share is measured as the root it names, with its backslash.
    std::string root = DrivePart(FDestDir);
    AddBackslash(root);
    ULARGE_INTEGER available, total;
    if (root.empty() || !GetDiskFreeSpaceExEntry ||
        !GetDiskFreeSpaceExEntry(root.c_str(), &available, &total, nullptr))
        return std::nullopt;
    return static_cast<int64_t>(std::min<ULONGLONG>(available.QuadPart, INT64_MAX));
}
