// The saved choices of an installation: what the next run offers, with and without values saved
// by an earlier one, and what is saved after the installation.
#include "InstallationFixture.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <array>
#include <optional>

namespace {

const char kInstallKey[] = "Software\\Corvella Word Processor\\Install";
const char kInternalKey[] = "Software\\Corvella Word Processor\\Internal";
const char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvella Word Processor";

// Each test starts without saved choices and without an uninstall entry, and leaves none.
class Settings : public InstallationFixture {
protected:
    // The document types the saved choice names.
    TDocumentTypes TypesOffered() { return ChosenDocumentTypes(Installation().Extensions()); }
};

void SetNumber(const char* key, const char* name, DWORD number) {
    SHSetValueA(HKEY_CURRENT_USER, key, name, REG_DWORD, &number, sizeof number);
}

void SetString(const char* name, const std::string& text) {
    SHSetValueA(HKEY_CURRENT_USER, kInstallKey, name, REG_SZ, text.c_str(),
                static_cast<DWORD>(text.size() + 1));
}

// A value's type and bytes as stored; type REG_NONE when absent.
std::pair<DWORD, std::string> Stored(HKEY root, const char* key, const char* name) {
    DWORD type = REG_NONE, size = 1024;
    std::string data(size, '\0');
    if (SHGetValueA(root, key, name, &type, data.data(), &size) != ERROR_SUCCESS)
        return {REG_NONE, ""};
    data.resize(size);
    return {type, data};
}

std::pair<DWORD, std::string> Number(DWORD number) {
    return {REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number)};
}

std::pair<DWORD, std::string> Text(const std::string& text) {
    return {REG_SZ, text + '\0'};
}

DWORD ValueCount(const char* key) {
    DWORD values = 0;
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
        return ~0u;
    RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(k);
    return values;
}

TEST_F(Settings, TheFirstRunOffersTheDefaultsAndLeavesEmptyKeys) {
    EXPECT_EQ(Installation().DestDir(), JoinPath(SpecialFolder(CSIDL_PROGRAM_FILES), "Corvella"));
    EXPECT_EQ(Installation().Components(), kEveryComponent);
    EXPECT_TRUE(Installation().InstallToAll());
    EXPECT_TRUE(Installation().Launch());
    EXPECT_EQ(Installation().LastRunVer(), INT32_MAX);
    EXPECT_EQ(TypesOffered(), (TDocumentTypes{false, true, false, false})) << "COD documents only";
    // Reading opened, and so made, both keys.
    EXPECT_EQ(ValueCount(kInstallKey), 0u);
    EXPECT_EQ(ValueCount(kInternalKey), 0u);
}

TEST_F(Settings, SavedValuesAreOfferedAgain) {
    const std::string missing = FScratch.Path() + "Gone";
    const std::string programs = JoinPath(SpecialFolder(CSIDL_PROGRAM_FILES), "Corvella");
    const struct {
        std::string MainDir;
        DWORD InstallToAll, Launch;
        std::optional<DWORD> LastRunVer;
        const char* Extensions;
        std::string Offered;
        TDocumentTypes Types;
    } cases[] = {
        // A choice of no document type stays empty.
        {FScratch.Path(), 0, 0, 20004000, "", FScratch.Path(), {false, false, false, false}},
        // A folder that has gone gives way to the default; any number but zero is "checked".
        {missing, 7, 1, std::nullopt, "CB", programs, {false, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.MainDir);
        ForgetSettings();
        SetString("MAINDIR", c.MainDir);
        SetNumber(kInstallKey, "INSTALLTOALL", c.InstallToAll);
        SetString("EXTENSIONS", c.Extensions);
        SetNumber(kInstallKey, "LAUNCH", c.Launch);
        if (c.LastRunVer)
            SetNumber(kInternalKey, "LastRunVer", *c.LastRunVer);
        Restart();
        EXPECT_EQ(Installation().DestDir(), c.Offered);
        EXPECT_EQ(Installation().InstallToAll(), c.InstallToAll != 0);
        EXPECT_EQ(Installation().Launch(), c.Launch != 0);
        EXPECT_EQ(Installation().LastRunVer(), c.LastRunVer.value_or(INT32_MAX));
        EXPECT_EQ(TypesOffered(), c.Types);
    }
}

// The rows' bits are written as the rows stand, the program's own as 0, and every other bit
// as it was read.
TEST_F(Settings, SavingWritesTheChoicesAndKeepsTheBitsOfNoRow) {
    SetNumber(kInstallKey, "COMPS (1.6.6.2)", 0x80000025);
    SetString("EXTENSIONS", "DA");
    Restart();
    ASSERT_EQ(Installation().Components(), ComponentBit(0) | ComponentBit(2) | ComponentBit(5));
    const std::string dest = FScratch.Path() + "Corvella";
    CreateDirectoryA(dest.c_str(), nullptr);
    Choose(dest, ComponentBit(0) | ComponentBit(1) | ComponentBit(2));
    Installation().SetInstallToAll(false);
    Installation().SetLaunch(false);
    Installation().SaveSettings();

    EXPECT_EQ(Stored(HKEY_CURRENT_USER, kInstallKey, "MAINDIR"), Text(dest));
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, kInstallKey, "COMPS (1.6.6.2)"), Number(0x80000006));
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, kInstallKey, "INSTALLTOALL"), Number(0));
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, kInstallKey, "EXTENSIONS"), Text("DA"))
        << "as read, when the completion page was not reached";
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, kInstallKey, "LAUNCH"), Number(0));
    EXPECT_EQ(ValueCount(kInstallKey), 5u);
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"),
              Text("\"" + dest + "\\cwp.exe\" -ui"));

    // The next run offers it.
    Restart();
    EXPECT_EQ(Installation().DestDir(), dest);
    EXPECT_EQ(Installation().Components(), ComponentBit(0) | ComponentBit(1) | ComponentBit(2));
    EXPECT_FALSE(Installation().InstallToAll());
    EXPECT_FALSE(Installation().Launch());
}

} // namespace
