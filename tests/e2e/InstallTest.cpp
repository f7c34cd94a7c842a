// The installation itself: the planned files in their places with their bytes and dates, the
// data folders, the install stamp and the progress, driven through setup.exe's pages.
#include "Installation.h"
#include "support/Bitness.h"
#include "utils/Dates.h"

#include <shlobj.h>

#include <commctrl.h>

#include <cstring>

namespace {

// Reads the local clock only to whole seconds and turns it into an OLE date, the same kind of
// number the install stamp holds, so `before` and `after` can bracket the stamp.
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
    // A day is 86400 seconds, so this adds two seconds to `after`. `Now` drops the fraction of a
    // second, so a stamp written later within the same second still fits.
    double after = Now() + 2 / 86400.0;
    HWND progress = FindDescendant(FWindow, PROGRESS_CLASSA);
    ASSERT_NE(progress, nullptr);
    LRESULT maximum = SendMessageA(progress, PBM_GETRANGE, FALSE, 0);
    // The range counts payload bytes, as Extraction's progress steps do, so a full installation
    // runs into millions.
    EXPECT_GT(maximum, 5000000);
    EXPECT_EQ(SendMessageA(progress, PBM_GETPOS, 0, 0), maximum) << "the bar ends full";
    Screenshot(FWindow, "page6-associations");

    std::string dest = ProgramFolder();
    EXPECT_EQ(dest, RunsOn64BitWindows() ? "C:\\Program Files (x86)\\Corvella"
                                         : "C:\\Program Files\\Corvella");
    // Matches the order `PlannedTargets` builds: three files in the program folder, eight
    // spellcheck files, the templates, the clip library, and the sound scheme.
    EXPECT_EQ(PlannedTargets(dest).size(), 3 + 8 + 19 + 242 + 1u);
    ExpectEveryPlannedFile(dest);
    std::string stamp =
        FileBytes(ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella\\Hidden\\install_stamp");
    ASSERT_EQ(stamp.size(), 8u);
    double stamped;
    // The stamp is the raw 8 bytes of a double, an OLE date, copied out to respect alignment.
    std::memcpy(&stamped, stamp.data(), sizeof stamped);
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);

    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    Press("&Finish");
    EXPECT_EQ(FSetup->WaitForExit(), 0u);
}

} // namespace
