// The shortcuts that an installation makes in the system: one per place, in the scope chosen,
// the other scope's removed, and none where a folder cannot be found; and a portable
// destination, which leaves the system alone. Suites whose names start with "Portable" run with
// the drives of wine-drives.sh (T: is a removable drive).
#include "InstallationFixture.h"

#include <shlobj.h>
#include <shlwapi.h>

namespace {

const char kLinkName[] = "Corvella Word Processor.lnk";

std::string Link(int csidl) {
    return JoinPath(SpecialFolder(csidl), kLinkName);
}

// The shortcuts of both scopes are removed before and after each test.
class Shortcuts : public InstallationFixture {
protected:
    Shortcuts() {
        RemoveLinks();
        Choose(FScratch.Path() + "Corvella", kEveryComponent);
    }
    ~Shortcuts() override { RemoveLinks(); }
    static void RemoveLinks() {
        for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                          CSIDL_DESKTOPDIRECTORY})
            DeleteFileA(Link(csidl).c_str());
    }
    void InstallForEveryone(bool everyone) { Installation().SetInstallToAll(everyone); }
    // The completion page's work, with no document type chosen.
    void Complete() { Installation().Integrate({}); }
};

TEST_F(Shortcuts, EachPlaceKeepsTheLinkOfTheChosenScopeOnly) {
    const std::string everyone[] = {Link(CSIDL_COMMON_PROGRAMS),
                                    Link(CSIDL_COMMON_DESKTOPDIRECTORY)};
    const std::string mine[] = {Link(CSIDL_PROGRAMS), Link(CSIDL_DESKTOPDIRECTORY)};
    for (const std::string& link : mine)
        WriteTestFile(link, "an earlier installation's");
    InstallForEveryone(true);
    Complete();
    for (const std::string& link : mine)
        EXPECT_FALSE(FileExists(link)) << link;
    for (const std::string& link : everyone)
        EXPECT_TRUE(FileExists(link)) << link;
    EXPECT_EQ(LogLines(), TLines({"File Copy: " + everyone[0], "File Copy: " + everyone[1]}));

    InstallForEveryone(false);
    Complete();
    for (const std::string& link : everyone)
        EXPECT_FALSE(FileExists(link)) << link;
    for (const std::string& link : mine)
        EXPECT_TRUE(FileExists(link)) << link;
    EXPECT_EQ(LogLines(), TLines({"File Copy: " + everyone[0], "File Copy: " + everyone[1],
                                  "File Copy: " + mine[0], "File Copy: " + mine[1]}));
}

// Without the all-users programs folder the link goes to the user's; without either desktop
// folder there is none, and never one in the current directory.
TEST_F(Shortcuts, AFolderThatCannotBeFoundIsLeftOut) {
    const std::string userPrograms = Link(CSIDL_PROGRAMS);
    const std::string userDesktop = Link(CSIDL_DESKTOPDIRECTORY);
    const std::string gone = FScratch.Path() + "Gone";
    TShellFolderOverride programs(HKEY_LOCAL_MACHINE, "Common Programs", gone);
    TShellFolderOverride commonDesktop(HKEY_LOCAL_MACHINE, "Common Desktop", gone);
    TShellFolderOverride desktop(HKEY_CURRENT_USER, "Desktop", gone);
    ASSERT_EQ(SpecialFolder(CSIDL_COMMON_PROGRAMS), "");
    ASSERT_EQ(SpecialFolder(CSIDL_DESKTOPDIRECTORY), "");
    WriteTestFile(userPrograms, "an earlier installation's");
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    InstallForEveryone(true);
    Complete();
    EXPECT_NE(ReadTestFile(userPrograms), "an earlier installation's") << "made anew";
    EXPECT_EQ(LogLines(), TLines({"File Copy: " + userPrograms}));
    EXPECT_FALSE(FileExists(JoinPath(current, kLinkName)));
    EXPECT_FALSE(FileExists(userDesktop));
    EXPECT_FALSE(FolderExists(gone));
}

// On T:, the removable drive: nothing of the system changes but the saved choices.
class PortableIntegration : public Shortcuts {
protected:
    PortableIntegration() { Choose(kDest, kEveryComponent); }
    static constexpr char kUninstallKey[] =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvella Word Processor";
    const std::string kDest = "T:\\Corvella";
};

TEST_F(PortableIntegration, RegistersNothing) {
    ASSERT_TRUE(Installation().IsPortable());
    Installation().Integrate({true, true, true, true});
    for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                      CSIDL_DESKTOPDIRECTORY})
        EXPECT_FALSE(FileExists(Link(csidl))) << csidl;
    EXPECT_EQ(LogLines(), TLines());
    EXPECT_EQ(Installation().Extensions(), "B") << "the saved choice stays";

    Installation().SaveSettings();
    DWORD type = REG_NONE;
    char dest[MAX_PATH] = {};
    DWORD size = sizeof dest;
    EXPECT_EQ(SHGetValueA(HKEY_CURRENT_USER, "Software\\Corvella Word Processor\\Install",
                          "MAINDIR", &type, dest, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(dest, kDest);
    HKEY entry;
    LSTATUS opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &entry);
    EXPECT_NE(opened, ERROR_SUCCESS) << "an uninstall entry";
    if (opened == ERROR_SUCCESS)
        RegCloseKey(entry);
}

} // namespace
