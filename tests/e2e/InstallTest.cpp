// The installation itself: the planned files in their places with their bytes and dates, the
// data folders, the install stamp and the progress, driven through setup.exe's pages.
#include "Installation.h"
#include "support/Bitness.h"
#include "utils/Dates.h"

#include <shlobj.h>

#include <commctrl.h>

#include <cstring>

namespace {

// Where each planned entry of a full installation lands, for every component.
std::vector<std::pair<std::string, std::string>> PlannedTargets(const std::string& dest) {
    std::string data = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella\\";
    std::string spellcheck = data + "Public\\Spellcheck\\";
    std::vector<std::pair<std::string, std::string>> targets = {
        {"cwp.exe", dest + "\\cwp.exe"},
        {"License.txt", dest + "\\License.txt"},
        {"Hyphenation.dat", dest + "\\Hyphenation.dat"},
        {"English (American).cache", spellcheck + "English (British).cache"},
        {"Basic.asn", data + "Public\\Basic.asn"},
    };
    for (const char* name :
         {"English (American).asc", "English (American).cache", "English (British).asc",
          "english.zlx", "us.zlx", "uk.zlx", "userdicen.tlx"})
        targets.push_back({name, spellcheck + name});
    for (const TPayloadFile& file : PayloadFiles())
        if (file.Name.rfind("Templates\\", 0) == 0 || file.Name.rfind("Clip Library\\", 0) == 0)
            targets.push_back({file.Name, data + "Public\\" + file.Name});
    return targets;
}

double Now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return EncodeOleDate({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}

TEST_F(Installation, FirstRunInstallsEveryFileWithItsBytesAndDate) {
    double before = Now();
    Start();
    NextUntil("Ready to Install");
    InstallFromReadyPage();
    double after = Now() + 2 / 86400.0;
    HWND progress = FindDescendant(FWindow, PROGRESS_CLASSA);
    ASSERT_NE(progress, nullptr);
    LRESULT maximum = SendMessageA(progress, PBM_GETRANGE, FALSE, 0);
    EXPECT_GT(maximum, 5000000);
    EXPECT_EQ(SendMessageA(progress, PBM_GETPOS, 0, 0), maximum) << "the bar ends full";
    Screenshot(FWindow, "page6-associations");

    std::string dest = ProgramFolder();
    EXPECT_EQ(dest, RunsOn64BitWindows() ? "C:\\Program Files (x86)\\Corvella"
                                         : "C:\\Program Files\\Corvella");
    auto targets = PlannedTargets(dest);
    EXPECT_EQ(targets.size(), 3 + 8 + 19 + 242 + 1u);
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(target);
        const TPayloadFile& entry = PayloadFile(name);
        EXPECT_EQ(FileBytes(target), entry.Data);
        EXPECT_EQ(FileDate(target), DosResolution(entry.Date));
    }
    std::string stamp =
        FileBytes(ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella\\Hidden\\install_stamp");
    ASSERT_EQ(stamp.size(), 8u);
    double stamped;
    std::memcpy(&stamped, stamp.data(), sizeof stamped);
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);

    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    Press("&Finish");
    EXPECT_EQ(FSetup->WaitForExit(), 0u);
}

} // namespace
