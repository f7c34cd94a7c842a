// The choices of the last installation, offered again on the next run, and the entry that
// lists the product among the programs that can be uninstalled.
#include "wizard/MainDlg.h"

#include "utils/InstUtils.h"
#include "utils/Registry.h"
#include "wizard/ResConst.h"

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

// value in decimal with leading zeros to width digits.
std::string Digits(unsigned value, size_t width) {
    std::string digits = std::to_string(value);
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

// Today as the uninstall entry's "InstallDate" gives it: YYYYMMDD.
std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return Digits(now.wYear, 4) + Digits(now.wMonth, 2) + Digits(now.wDay, 2);
}

} // namespace

void TMainDlgForm::LoadSettings() {
    TRegistry registry;
    registry.OpenKey(kInstallKey);
    if (registry.ValueExists("MAINDIR"))
        FDestDir = registry.ReadString("MAINDIR");
    if (FDestDir.empty() || !FolderExists(FDestDir))
        FDestDir = JoinPath(SpecialFolder(CSIDL_PROGRAM_FILES), ProductFolder);
    // "-d" followed by a folder, as one argument, overrides the destination as it stands.
    if (__argc > 1 && std::string(__argv[1]).compare(0, 2, "-d") == 0)
        FDestDir = __argv[1] + 2;
    FSavedComps = static_cast<uint32_t>(ReadInteger(registry, kComponentsValue, INT32_MAX));
    FillComponentRows();
    InstallToAllChkBx->SetChecked(ReadInteger(registry, "INSTALLTOALL", 1) != 0);
    // An empty choice stays empty: the user chose no document type.
    FExtensions = registry.ValueExists("EXTENSIONS") ? registry.ReadString("EXTENSIONS") : "B";
    FinishChkBx->SetChecked(ReadInteger(registry, "LAUNCH", 1) != 0);
    registry.OpenKey(kInternalKey);
    FLastRunVer = ReadInteger(registry, "LastRunVer", INT32_MAX);
}

void TMainDlgForm::SaveSettings() {
    TRegistry registry;
    registry.OpenKey(kInstallKey);
    registry.WriteString("MAINDIR", FDestDir);
    // Bits 0 to 5 are the rows checked now (the program's grayed row counts as not checked);
    // the others keep what was read.
    for (size_t row = 0; row < FRowComponents.size() && row < 32; ++row) {
        uint32_t bit = 1u << row;
        FSavedComps =
            SelCompLstBx->Checked(static_cast<int>(row)) ? FSavedComps | bit : FSavedComps & ~bit;
    }
    registry.WriteInteger(kComponentsValue, static_cast<int32_t>(FSavedComps));
    registry.WriteBool("INSTALLTOALL", InstallToAllChkBx->Checked());
    registry.WriteString("EXTENSIONS", FExtensions);
    registry.WriteBool("LAUNCH", FinishChkBx->Checked());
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
