// The choices of the last installation, offered again on the next run, and the entry that
// lists the product among the programs that can be uninstalled.
#include "install/Installation.h"

#include "install/ResConst.h"
#include "utils/InstUtils.h"
#include "utils/Registry.h"
#include "utils/Texts.h"

#include <shlobj.h>

#include <string>

namespace {

const char kInstallKey[] = "Software\\Corvella Word Processor\\Install";
// From the root key: the word processor's own values, which the setup only reads.
const char kInternalKey[] = "\\Software\\Corvella Word Processor\\Internal";
const char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvella Word Processor";
const char kComponentsValue[] = "COMPS (1.6.6.2)";

int32_t ReadInteger(const TRegistry& registry, const char* name, int32_t absent) {
    return registry.ValueExists(name) ? registry.ReadInteger(name) : absent;
}

// Today as the uninstall entry's "InstallDate" gives it: YYYYMMDD.
std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return ZeroPadded(now.wYear, 4) + ZeroPadded(now.wMonth, 2) + ZeroPadded(now.wDay, 2);
}

} // namespace

void TInstallation::LoadSettings(const std::optional<std::string>& destDir) {
    TRegistry registry;
    registry.OpenKey(kInstallKey);
    if (registry.ValueExists("MAINDIR"))
        FDestDir = registry.ReadString("MAINDIR");
    if (FDestDir.empty() || !FolderExists(FDestDir))
        FDestDir = JoinPath(SpecialFolder(CSIDL_PROGRAM_FILES), ProductFolder);
    // The command line's "-d", as it was given.
    if (destDir)
        FDestDir = *destDir;
    FSavedComps = static_cast<uint32_t>(ReadInteger(registry, kComponentsValue, INT32_MAX));
    // The program itself is always installed; the others as saved.
    FComponents = ComponentBit(0);
    for (int component = 1; component < kComponentCount; ++component)
        if (FSavedComps & ComponentBit(component))
            FComponents |= ComponentBit(component);
    FInstallToAll = ReadInteger(registry, "INSTALLTOALL", 1) != 0;
    // An empty choice stays empty: the user chose no document type.
    FExtensions = registry.ValueExists("EXTENSIONS") ? registry.ReadString("EXTENSIONS") : "B";
    FLaunch = ReadInteger(registry, "LAUNCH", 1) != 0;
    registry.OpenKey(kInternalKey);
    FLastRunVer = ReadInteger(registry, "LastRunVer", INT32_MAX);
}

void TInstallation::SaveSettings() {
    TRegistry registry;
    registry.OpenKey(kInstallKey);
    registry.WriteString("MAINDIR", FDestDir);
    // Bits 0 to 5 are the components chosen now, but for the program itself, which is always
    // installed and never saved as checked; the other bits keep what was read.
    for (int component = 0; component < kComponentCount; ++component) {
        uint32_t bit = ComponentBit(component);
        FSavedComps =
            component != 0 && (FComponents & bit) ? FSavedComps | bit : FSavedComps & ~bit;
    }
    registry.WriteInteger(kComponentsValue, static_cast<int32_t>(FSavedComps));
    registry.WriteBool("INSTALLTOALL", FInstallToAll);
    registry.WriteString("EXTENSIONS", FExtensions);
    registry.WriteBool("LAUNCH", FLaunch);
    if (IsPortable())
        return;
    // A 32-bit program's machine values land in the 32-bit view of 64-bit Windows, where the
    // system lists the uninstall entries of 32-bit programs.
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.OpenKey(kUninstallKey);
    std::string program = GetDestPath("cwp.exe");
    registry.WriteString("DisplayIcon", program);
    registry.WriteString("DisplayName", ProductName);
    registry.WriteString("DisplayVersion", "3.2.13.4");
    registry.WriteInteger("EstimatedSize", GetFolderSizeKB(FDestDir, ClusterSize(FDestDir)));
    registry.WriteString("Publisher", "The Corvella Word Processor Team");
    registry.WriteString("UninstallString", "\"" + program + "\" -ui");
    registry.WriteString("InstallLocation", FDestDir);
    registry.WriteString("InstallDate", Today());
    registry.WriteInteger("NoModify", 1);
    registry.WriteInteger("NoRepair", 1);
}
