/*
 * Checks the path, folder, text and time helpers against the real file system. FolderExists takes
 * only canonical absolute paths. The current directory is stacked with PushCurrentDir and
 * PopCurrentDir, and log lines compare and sort without letter case. The temp folder falls back to
 * Documents, and file times are read as OLE dates at two-second resolution. Tests that change the
 * current directory pop it back before they end, and the temp folder is changed only for the life
 * of a TTempFolderOverride.
 */
#include "Scratch.h"
#include "support/Bitness.h"

#include "utils/Dates.h"

#include <shlobj.h>

#include <gtest/gtest.h>

namespace {

std::string WindowsFolder() {
    char folder[MAX_PATH];
    // GetWindowsDirectoryA returns the length without the terminating zero, so the string holds
    // exactly the path; on failure the length is 0 and the string is empty.
    UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder, length);
}

} // namespace

TEST(FolderExists, TakesAbsolutePathsWithBackslashesInAnyLetterCase) {
    std::string windows = WindowsFolder(); // "C:\windows" under Wine
    std::string upper = windows, lower = windows;
    CharUpperA(upper.data());
    CharLowerA(lower.data());
    struct Case {
        std::string path;
        bool exists;
    } cases[] = {
        {windows, true},
        {upper, true},
        {lower + "\\", true},
        {windows.substr(0, 2), true}, // the drive root: "C:" taken as "C:\"
        {windows.substr(0, 3), true},
        {windows.substr(0, 3) + "no-such-folder", false},
        {JoinPath(windows, "win.ini"), false}, // a file
        {windows.substr(0, 2) + "/" + windows.substr(3), false},
        {windows.substr(3), false}, // relative, although the current directory holds it
        {windows.substr(0, 2) + windows.substr(3), false},
        {JoinPath(windows, "system32\\.."), false},
        {JoinPath(windows, ".\\system32"), false},
        {windows + "\\\\", false},
        {"", false},
    };
    // Past the first few, the cases show what is refused: a forward slash, a drive letter with no
    // backslash before a name, "." and ".." segments, a doubled backslash, a file, and a relative
    // name. The drive root is made current just below, so the relative names would reach the
    // Windows folder if they were resolved.
    PushCurrentDir();
    SetCurrentDirectoryA(windows.substr(0, 3).c_str());
    for (const Case& c : cases)
        EXPECT_EQ(FolderExists(c.path), c.exists) << c.path;
    PopCurrentDir();
}

TEST(CurrentDir, PushAndPopReturnToTheFormerDirectory) {
    std::string windows = WindowsFolder();
    std::string start = CurrentDirPath();
    // CurrentDirPath always ends in a backslash, and a root is not given a second one.
    EXPECT_EQ(LastChar(start), '\\');
    PushCurrentDir();
    SetCurrentDirectoryA(windows.substr(0, 3).c_str());
    EXPECT_EQ(CurrentDirPath(), windows.substr(0, 3)); // a root keeps its one backslash
    PushCurrentDir();
    SetCurrentDirectoryA(windows.c_str());
    // Compared without letter case, because the reported current directory and the Windows
    // folder's name need not agree in case.
    EXPECT_TRUE(TextsEqual(CurrentDirPath(), windows + "\\"));
    PopCurrentDir();
    EXPECT_EQ(CurrentDirPath(), windows.substr(0, 3));
    PopCurrentDir();
    EXPECT_EQ(CurrentDirPath(), start);
    PopCurrentDir(); // nothing left: nothing happens
    EXPECT_EQ(CurrentDirPath(), start);
}

TEST(TextComparison, IgnoresLetterCase) {
    EXPECT_TRUE(TextsEqual("c:\\Program Files\\Corvella", "C:\\PROGRAM FILES\\corvella"));
    EXPECT_FALSE(TextsEqual("Corvella", "Corvella "));
    EXPECT_FALSE(TextsEqual("a", "b"));
    // Lines that differ only in letter case compare equal, and a line that is a prefix of a longer
    // one sorts first.
    EXPECT_EQ(CompareLogLines("File Copy: C:\\A\\x.txt", "file copy: c:\\a\\X.TXT"), 0);
    EXPECT_LT(CompareLogLines("a", "B"), 0);
    EXPECT_GT(CompareLogLines("b", "A"), 0);
    EXPECT_LT(CompareLogLines("abc", "abcd"), 0);
}

TEST(TextComparison, SortKeysOrderLinesAsTheComparisonDoes) {
    // Letter case, punctuation, digits, blanks and accented letters of the system code page.
    const std::vector<std::string> lines = {
        "a",     "B",    "abc",        "abcd",      "ABC",     "a-b",   "ab",
        "a_b",   "_x",   "Program 10", "Program 9", "Zeta",    "zeta ", "",
        "co-op", "coop", "Caf\xE9",    "Cafe",      "CAF\xC9", "1st",   "Common Files",
    };
    // sign() maps any comparison result to -1, 0 or 1. The sort keys, compared bytewise by
    // std::string::compare, must then agree with CompareLogLines in direction for all 441 ordered
    // pairs of the 21 lines, the empty line included.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const std::string& a : lines)
        for (const std::string& b : lines)
            EXPECT_EQ(sign(LogLineSortKey(a).compare(LogLineSortKey(b))),
                      sign(CompareLogLines(a, b)))
                << '"' << a << "\" and \"" << b << '"';
}

TEST(TempFolder, IsTheSystemsOrElseTheDocumentsFolder) {
    std::string system = TempFolder();
    EXPECT_EQ(LastChar(system), '\\');
    EXPECT_TRUE(FolderExists(system)) << system;

    // When the override names a folder that does not exist, TempFolder falls back to Documents and
    // adds the trailing backslash that SpecialFolder leaves off.
    TTempFolderOverride missing(WindowsFolder().substr(0, 3) + "no-such-temp-folder\\");
    std::string documents = SpecialFolder(CSIDL_PERSONAL);
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(TempFolder(), documents + "\\");
}

TEST(NewTempFileName, SkipsNamesOfFilesButNotOfFolders) {
    TScratchFolder scratch;
    TTempFolderOverride temp(scratch.Path());
    std::string stem = scratch.Path() + "~CorvellaWordProcessorSetup";
    // Names count up from 0 under a fixed stem. An existing file takes its number, while a folder
    // of that name does not. Asking creates nothing, so repeated calls give the same name until a
    // file appears.
    EXPECT_EQ(NewTempFileName(), stem + "0.tmp");
    WriteTestFile(stem + "0.tmp", "taken");
    EXPECT_EQ(NewTempFileName(), stem + "1.tmp");
    CreateDirectoryA((stem + "1.tmp").c_str(), nullptr);
    EXPECT_EQ(NewTempFileName(), stem + "1.tmp");
    EXPECT_FALSE(FileExists(stem + "1.tmp")); // nothing is created
}

TEST(SpecialFolder, GivesTheFoldersTheProgramUsesAndNothingForOthers) {
    for (int csidl : {CSIDL_PROGRAMS, CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_PROGRAMS,
                      CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_APPDATA, CSIDL_PROGRAM_FILES}) {
        std::string folder = SpecialFolder(csidl);
        EXPECT_TRUE(IsCanonicalAbsolutePath(folder)) << csidl << ": " << folder;
        EXPECT_NE(LastChar(folder), '\\') << csidl << ": " << folder;
    }
    // Values outside the supported set, such as 0xF0 or -1, give an empty string.
    EXPECT_EQ(SpecialFolder(0xF0), "");
    EXPECT_EQ(SpecialFolder(-1), "");
    // The 32-bit program on 64-bit Windows is given the folder of 32-bit programs.
    EXPECT_EQ(SpecialFolder(CSIDL_PROGRAM_FILES),
              RunsOn64BitWindows() ? "C:\\Program Files (x86)" : "C:\\Program Files");
}

TEST(FileSizeOf, GivesTheSizeOrMinusOne) {
    TScratchFolder scratch;
    WriteTestFile(scratch.Path() + "ten.txt", "0123456789");
    WriteTestFile(scratch.Path() + "empty.txt", "");
    EXPECT_EQ(FileSizeOf(scratch.Path() + "ten.txt"), 10);
    // A missing path or a folder gives -1, which keeps an empty file's 0 distinct from no file at
    // all.
    EXPECT_EQ(FileSizeOf(scratch.Path() + "empty.txt"), 0);
    EXPECT_EQ(FileSizeOf(scratch.Path() + "missing.txt"), -1);
    EXPECT_EQ(FileSizeOf(scratch.Path()), -1); // a folder
}

namespace {

// The time is taken as local, turned into UTC and set as the last-write time only. SYSTEMTIME's
// fields run year, month, day of week, day, hour, minute, second, milliseconds, which is why
// callers pass 0 as the third value.
void SetLocalWriteTime(const std::string& path, SYSTEMTIME time) {
    FILETIME local, utc;
    SystemTimeToFileTime(&time, &local);
    LocalFileTimeToFileTime(&local, &utc);
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
    CloseHandle(file);
}

double OleDate(int year, int month, int day, int hour, int minute, int second) {
    return EncodeOleDate({year, month, day, hour, minute, second});
}

double Now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Only whole seconds are passed on, so the milliseconds of the current time are dropped.
    return OleDate(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
}

// The creation time as the system gives it, in local time with odd seconds and milliseconds
// dropped, reached by another way than the DOS date.
double CreationStamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    FILETIME local;
    SYSTEMTIME time;
    FileTimeToLocalFileTime(&data.ftCreationTime, &local);
    FileTimeToSystemTime(&local, &time);
    return OleDate(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                   time.wSecond / 2 * 2);
}

} // namespace

TEST(FileStamp, ReadsLocalTimesAtDosResolution) {
    TScratchFolder scratch;
    std::string path = scratch.Path() + "stamped.txt";
    WriteTestFile(path, "x");
    // An odd second with milliseconds: both go.
    SetLocalWriteTime(path, {2012, 2, 0, 26, 12, 59, 3, 250});
    EXPECT_EQ(FileWriteStamp(path), OleDate(2012, 2, 26, 12, 59, 2));
    // With true, FileStamp reads the same write time that FileWriteStamp reads.
    EXPECT_EQ(FileStamp(path, true), OleDate(2012, 2, 26, 12, 59, 2));
    // Wine can set no creation time and reports the last-write time as one, so here this
    // checks the conversion only, not which of the two times is taken.
    EXPECT_EQ(FileStamp(path, false), CreationStamp(path));
}

TEST(FileStamp, IsTheCurrentTimeForAMissingOrUndatableFile) {
    TScratchFolder scratch;
    std::string old = scratch.Path() + "old.txt";
    WriteTestFile(old, "x");
    // 1975 is earlier than 1980, the first year a DOS date can hold, so this file counts as
    // undatable just like the missing one.
    SetLocalWriteTime(old, {1975, 6, 0, 1, 0, 0, 0, 0});
    for (const std::string& path : {scratch.Path() + "missing.txt", old}) {
        double before = Now();
        double stamp = FileWriteStamp(path);
        // One second of slack on the upper bound, because Now() drops milliseconds and the clock
        // may pass a second boundary during the call.
        double after = Now() + 1 / 86400.0;
        EXPECT_GE(stamp, before) << path;
        EXPECT_LE(stamp, after) << path;
    }
}
