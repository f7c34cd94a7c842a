// The installation in the system: the saved choices, the uninstall entry, Install.log and
// Update.log, the shortcuts, the document types the word processor is asked to register and its
// start, driven through setup.exe's windows and checked by what they leave behind.
#include "Installation.h"
#include "support/Bitness.h"

#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

const char kAllUsersBox[] = "Install for &anyone who uses this computer";
const char kLaunchBox[] = "&Launch Corvella Word Processor";
const std::array<const char*, 4> kTypeBoxes = {"RTF Documents", "Encrypted COD Documents",
                                               "MS Word DOC Documents", "MS Word DOCX Documents"};
constexpr int kTemplatesRow = 3;
// Every row but the program's, which is saved as unchecked: bits 1 to 30.
constexpr DWORD kFirstRunComponents = 2147483646;

// The "Install" values that a first run with its defaults saves.
TValues FirstRunChoices(const std::string& dest) {
    return {{"MAINDIR", Text(dest)},
            {"COMPS (1.6.6.2)", Number(kFirstRunComponents)},
            {"INSTALLTOALL", Number(1)},
            {"EXTENSIONS", Text("B")},
            {"LAUNCH", Number(1)}};
}

struct TButtonSearch {
    std::string Caption;
    HWND Found;
};

BOOL CALLBACK FindButton(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TButtonSearch*>(data);
    if (_stricmp(ClassOf(window).c_str(), "Button") == 0 && WindowText(window) == search->Caption)
        search->Found = window;
    return search->Found == nullptr;
}

// A button of a window by caption, shown or hidden; nullptr if none.
HWND AnyButton(HWND parent, const std::string& caption) {
    TButtonSearch search = {caption, nullptr};
    EnumChildWindows(parent, FindButton, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// Today as YYYYMMDD.
std::string Today() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[9];
    std::snprintf(text, sizeof text, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

// The lines' order in the logs: the system's comparison, ignoring case, punctuation as symbols.
bool LineLess(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a.data(),
                          static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

bool FolderExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The "Made Dir: " lines of the folders that creating this one makes, outer folders first.
std::vector<std::string> MadeDirLines(std::string folder) {
    std::vector<std::string> lines;
    while (!FolderExists(folder)) {
        lines.insert(lines.begin(), "Made Dir: " + folder + "\\");
        folder = folder.substr(0, folder.rfind('\\'));
    }
    return lines;
}

// The Update.log lines of the public files that these component rows place, sorted: "\t!" on
// those placed only when missing (all but the dictionaries of words and the sound scheme). The
// user's own dictionary is placed only where there is none yet.
std::vector<std::string> PublicLines(std::initializer_list<int> rows, bool userDictionary = true) {
    const std::string folder = DataRoot() + "\\Public\\";
    std::vector<std::string> lines;
    for (int row : rows) {
        if (row == 1) {
            for (const char* name : {"English (American).asc", "English (American).cache",
                                     "English (British).asc", "English (British).cache"})
                lines.push_back(folder + "Spellcheck\\" + name + "\t!");
            if (userDictionary)
                lines.push_back(folder + "Spellcheck\\userdicen.tlx\t!");
            for (const char* name : {"english.zlx", "us.zlx", "uk.zlx"})
                lines.push_back(folder + "Spellcheck\\" + name);
        }
        const char* prefix = row == 3 ? "Templates\\" : row == 4 ? "Clip Library\\" : nullptr;
        for (const TPayloadFile& file : PayloadFiles())
            if (prefix && file.Name.rfind(prefix, 0) == 0)
                lines.push_back(folder + file.Name + "\t!");
        if (row == 5)
            lines.push_back(folder + "Basic.asn");
    }
    std::sort(lines.begin(), lines.end(), LineLess);
    return lines;
}

// The Install.log lines of a first installation of every component into dest, up to the
// shortcuts: the data folder the plan made, then the files and folders of the extraction.
std::vector<std::string> ExtractionLogLines(const std::string& dest) {
    return {
        "Made Dir: " + DataRoot() + "\\Hidden\\",
        "Made Dir: " + dest + "\\",
        "File Copy: " + dest + "\\cwp.exe",
        "File Copy: " + dest + "\\License.txt",
        "File Copy: " + dest + "\\Hyphenation.dat",
        "File Copy: " + DataRoot() + "\\Public\\Basic.asn",
    };
}

// The lines of a that b lacks, in their order.
std::vector<std::string> Without(const std::vector<std::string>& a,
                                 const std::vector<std::string>& b) {
    std::vector<std::string> rest;
    std::copy_if(a.begin(), a.end(), std::back_inserter(rest), [&](const std::string& line) {
        return std::find(b.begin(), b.end(), line) == b.end();
    });
    return rest;
}

// The stamp line of Update.log for the installation that wrote install_stamp last.
std::string StampLine() {
    std::string stamp = FileBytes(DataRoot() + "\\Hidden\\install_stamp");
    EXPECT_EQ(stamp.size(), 8u);
    std::string line = "*";
    for (unsigned char byte : stamp)
        line += {"0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 15]};
    return line;
}

// A file's size in whole clusters, in KB, for every file in a tree but one.
int64_t TreeKB(const std::string& folder, int64_t cluster, const std::string& leftOut) {
    int64_t total = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        std::string name = found.cFileName, path = folder + "\\" + name;
        if (name == "." || name == ".." || path == leftOut)
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            total += TreeKB(path, cluster, leftOut);
            continue;
        }
        int64_t size = static_cast<int64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
        total += (size + cluster - 1) / cluster * cluster / 1024;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return total;
}

int64_t ClusterOf(const std::string& root) {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters, clusters;
    GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters);
    return static_cast<int64_t>(sectorsPerCluster) * bytesPerSector;
}

// The scenarios that look at what an installation leaves in the system.
class Integration : public Installation {
protected:
    static std::string Program() { return ProgramFolder() + "\\cwp.exe"; }
    // The command lines that the stand-in word processor recorded in the destination.
    static std::vector<std::string> Commands(const std::string& dest = ProgramFolder()) {
        return StandInCommands(dest);
    }
    static std::vector<std::string> InstallLog() {
        return CrLfLines(FileBytes(ProgramFolder() + "\\Install.log"));
    }
    static std::vector<std::string> UpdateLog() {
        return CrLfLines(FileBytes(DataRoot() + "\\Update.log"));
    }

    // A check box of the page shown, once the page has come to the front.
    HWND Box(const std::string& caption) const {
        HWND box = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (box = FindChild(FWindow, "Button", caption)); }))
            << "no check box " << caption;
        return box;
    }
    bool Checked(const std::string& caption) const { return IsChecked(Box(caption)); }
    void SetCheck(const std::string& caption, bool checked) {
        HWND box = Box(caption);
        if (IsChecked(box) != checked)
            Click(box);
        ASSERT_TRUE(WaitFor([&] { return IsChecked(box) == checked; })) << caption;
    }
    std::array<bool, 4> TypesShown() const {
        std::array<bool, 4> shown;
        for (size_t i = 0; i < shown.size(); ++i)
            shown[i] = Checked(kTypeBoxes[i]);
        return shown;
    }
    void SetTypes(const std::array<bool, 4>& types) {
        for (size_t i = 0; i < types.size(); ++i)
            SetCheck(kTypeBoxes[i], types[i]);
    }
    // The text of the label right of "Required disk space:".
    std::string Required() const {
        std::vector<std::string> texts = StaticTexts(FWindow);
        auto at = std::find(texts.begin(), texts.end(), "Required disk space:");
        return at + 1 < texts.end() ? *(at + 1) : "";
    }
    // Clicks a row's check box on the component page and waits for the new required space.
    void ToggleRow(int row) {
        HWND list = FindChild(FWindow, "ListBox");
        ASSERT_NE(list, nullptr);
        auto height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        std::string before = Required();
        ClickAt(list, 5, row * height + height / 2);
        ASSERT_TRUE(WaitFor([&] { return Required() != before; })) << "row " << row;
    }
    // From the completion page, Finish and the end of the program.
    void Finish() {
        ASSERT_TRUE(OnPage("Installation Complete"));
        Press("&Finish");
        ASSERT_EQ(FSetup->WaitForExit(), 0u);
    }
};

TEST_F(Integration, FirstRunRegistersTheProductLogsItsFilesAndLaunchesIt) {
    const std::string dest = ProgramFolder(), program = Program();
    const std::array<std::string, 2> links = ShortcutPaths(true);
    std::vector<std::string> expectedLog = ExtractionLogLines(dest);
    for (const std::string& link : links) {
        for (const std::string& line : MadeDirLines(link.substr(0, link.rfind('\\'))))
            expectedLog.push_back(line);
        expectedLog.push_back("File Copy: " + link);
    }
    const std::string dayBefore = Today();

    Start();
    NextUntil("Ready to Install");
    EXPECT_TRUE(Checked(kAllUsersBox));
    InstallFromReadyPage();
    EXPECT_EQ(TypesShown(), (std::array{false, true, false, false})) << "only COD at first";
    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    EXPECT_TRUE(Checked(kLaunchBox));
    Screenshot(FWindow, "page7-installation-complete");
    ASSERT_TRUE(WaitFor([&] { return Commands(dest).size() == 1; }));
    EXPECT_EQ(Commands(dest)[0], "\"" + program + "\" -assoc zelk_cod");
    EXPECT_FALSE(FileExists(DataRoot() + "\\Update.log")) << "written only at Finish";
    Finish();
    ASSERT_TRUE(WaitFor([&] { return Commands(dest).size() == 2; })) << "the launch";
    EXPECT_EQ(Commands(dest)[1], "\"" + program + "\"");

    EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, kInstallKey), FirstRunChoices(dest));
    // Measured before the wizard's own Install.log was written; the stand-in's log may have
    // grown by the launch's line since, within its cluster.
    int64_t sizeKB = TreeKB(dest, ClusterOf(dest.substr(0, 3)), dest + "\\Install.log");
    TValues entry = KeyValues(HKEY_LOCAL_MACHINE, kUninstallKey);
    std::string installDate = entry["InstallDate"].Data;
    EXPECT_TRUE(installDate == Text(dayBefore).Data || installDate == Text(Today()).Data)
        << installDate;
    entry.erase("InstallDate");
    EXPECT_EQ(entry, (TValues{{"DisplayIcon", Text(program)},
                              {"DisplayName", Text("Corvella Word Processor")},
                              {"DisplayVersion", Text("3.2.13.4")},
                              {"EstimatedSize", Number(static_cast<DWORD>(sizeKB))},
                              {"Publisher", Text("The Corvella Word Processor Team")},
                              {"UninstallString", Text("\"" + program + "\" -ui")},
                              {"InstallLocation", Text(dest)},
                              {"NoModify", Number(1)},
                              {"NoRepair", Number(1)}}));
    EXPECT_GT(sizeKB, 0);
    if (RunsOn64BitWindows()) {
        // Where 64-bit Windows lists the 32-bit programs, and only there.
        EXPECT_EQ(KeyValues(HKEY_LOCAL_MACHINE,
                            "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\"
                            "Uninstall\\Corvella Word Processor",
                            KEY_WOW64_64KEY)
                      .count("UninstallString"),
                  1u);
        EXPECT_EQ(KeyValues(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_64KEY), TValues());
    }

    EXPECT_EQ(InstallLog(), expectedLog);
    std::vector<std::string> updateLog = {StampLine()};
    for (const std::string& line : PublicLines({1, 3, 4, 5}))
        updateLog.push_back(line);
    EXPECT_EQ(UpdateLog(), updateLog);

    for (const std::string& link : links)
        EXPECT_EQ(ReadShortcut(link),
                  (TShortcut{program, dest,
                             "Compact, fast-loading, but still powerful and efficient word "
                             "processor.",
                             "", ",0"}))
            << link;
    for (const std::string& link : ShortcutPaths(false))
        EXPECT_FALSE(FileExists(link)) << link;

    // The programs menu as the shell shows it.
    TProcess explorer("C:\\windows\\explorer.exe",
                      "\"" + ShellFolder(CSIDL_COMMON_PROGRAMS) + "\"");
    HWND shown = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        std::vector<HWND> windows = explorer.Windows();
        shown = windows.empty() ? nullptr : windows[0];
        return shown != nullptr;
    }));
    Screenshot(shown, "programs-menu-folder");
}

// Over an installation for every user with every component, one for the current user only
// without the templates and with other document types; then a third start.
TEST_F(Integration, SecondRunMovesTheShortcutsAndMergesTheLogs) {
    const std::string dest = ProgramFolder(), program = Program();
    Start();
    NextUntil("Ready to Install");
    InstallFromReadyPage();
    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    SetCheck(kLaunchBox, false);
    Finish();
    const std::string firstStamp = StampLine();
    const std::vector<std::string> firstInstallLog = InstallLog();
    ASSERT_EQ(UpdateLog().size(), 1 + PublicLines({1, 3, 4, 5}).size());
    const std::array<std::string, 2> userLinks = ShortcutPaths(false);
    std::vector<std::string> newLines;
    for (const std::string& link : userLinks) {
        for (const std::string& line : MadeDirLines(link.substr(0, link.rfind('\\'))))
            newLines.push_back(line);
        newLines.push_back("File Copy: " + link);
    }

    Start();
    NextUntil("Select Components");
    const std::string everything = Required();
    ToggleRow(kTemplatesRow);
    const std::string fewer = Required();
    ASSERT_TRUE(NextTo("Ready to Install"));
    ASSERT_TRUE(Checked(kAllUsersBox));
    SetCheck(kAllUsersBox, false);
    InstallFromReadyPage();
    SetTypes({true, false, true, false});
    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    EXPECT_FALSE(Checked(kLaunchBox)) << "as saved";
    for (const std::string& link : ShortcutPaths(true))
        EXPECT_FALSE(FileExists(link)) << link;
    for (const std::string& link : userLinks)
        EXPECT_EQ(ReadShortcut(link).value_or(TShortcut{}).Target, program) << link;
    Finish();
    EXPECT_EQ(Commands(dest),
              (std::vector<std::string>{"\"" + program + "\" -assoc zelk_cod",
                                        "\"" + program + "\" -assoc zelk_rtf_doc"}));
    EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, kInstallKey),
              (TValues{{"MAINDIR", Text(dest)},
                       {"COMPS (1.6.6.2)", Number(kFirstRunComponents & ~(1u << kTemplatesRow))},
                       {"INSTALLTOALL", Number(0)},
                       {"EXTENSIONS", Text("AC")},
                       {"LAUNCH", Number(0)}}));
    std::vector<std::string> installLog = firstInstallLog;
    installLog.insert(installLog.end(), newLines.begin(), newLines.end());
    EXPECT_EQ(InstallLog(), installLog) << "earlier lines are kept and not repeated";
    // The templates and the user's dictionary, which was there already, stay in the first block,
    // which the second follows.
    const std::string secondStamp = StampLine();
    ASSERT_NE(secondStamp, firstStamp);
    const std::vector<std::string> secondBlock = PublicLines({1, 4, 5}, false);
    std::vector<std::string> updateLog = {firstStamp};
    for (const std::string& line : Without(PublicLines({1, 3, 4, 5}), secondBlock))
        updateLog.push_back(line);
    EXPECT_EQ(updateLog.size(), 1 + 1 + PublicLines({3}).size());
    const size_t firstBlockSize = updateLog.size();
    updateLog.push_back(secondStamp);
    updateLog.insert(updateLog.end(), secondBlock.begin(), secondBlock.end());
    EXPECT_EQ(UpdateLog(), updateLog);

    // The third start offers what the second saved.
    Start();
    NextUntil("Choose Destination Folder");
    EXPECT_EQ(WindowText(FindChild(FWindow, "Edit")), dest);
    ASSERT_TRUE(NextTo("Select Components"));
    EXPECT_EQ(Required(), fewer);
    EXPECT_NE(fewer, everything);
    ASSERT_TRUE(NextTo("Ready to Install"));
    EXPECT_FALSE(Checked(kAllUsersBox));
    InstallFromReadyPage();
    EXPECT_EQ(TypesShown(), (std::array{true, false, true, false}));
    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    EXPECT_FALSE(Checked(kLaunchBox));
    Finish();
    EXPECT_EQ(InstallLog(), installLog) << "nothing new to log";
    // The second block's lines all came again: it goes with its stamp.
    updateLog.resize(firstBlockSize);
    updateLog.push_back(StampLine());
    updateLog.insert(updateLog.end(), secondBlock.begin(), secondBlock.end());
    EXPECT_EQ(UpdateLog(), updateLog);
}

// A wizard run saves fewer components, the current user's scope and other document types; an
// unattended run over that installation takes them, and does not start the word processor.
TEST_F(Integration, UnattendedRunTakesTheChoicesTheWizardSaved) {
    const std::string dest = ProgramFolder(), program = Program();
    Start();
    NextUntil("Select Components");
    ToggleRow(kTemplatesRow);
    ASSERT_TRUE(NextTo("Ready to Install"));
    SetCheck(kAllUsersBox, false);
    InstallFromReadyPage();
    SetTypes({true, false, true, false});
    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    SetCheck(kLaunchBox, false);
    Finish();
    const TValues saved = KeyValues(HKEY_CURRENT_USER, kInstallKey);
    ASSERT_EQ(saved.at("INSTALLTOALL"), Number(0));
    const std::string firstStamp = StampLine();
    const std::vector<std::string> installLog = InstallLog();

    ASSERT_EQ(RunUnattended(""), 0u);
    EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, kInstallKey), saved) << "saved again as they were";
    EXPECT_EQ(Commands(dest), (std::vector<std::string>{"\"" + program + "\" -assoc zelk_rtf_doc",
                                                        "\"" + program + "\" -assoc zelk_rtf_doc"}))
        << "the types saved, and no start";
    for (const std::string& link : ShortcutPaths(true))
        EXPECT_FALSE(FileExists(link)) << link;
    for (const std::string& link : ShortcutPaths(false))
        EXPECT_EQ(ReadShortcut(link).value_or(TShortcut{}).Target, program) << link;
    EXPECT_FALSE(IsFolder(DataRoot() + "\\Public\\Templates")) << "the templates were left out";
    EXPECT_EQ(InstallLog(), installLog) << "nothing new to log";
    // Every public file came again, but the user's dictionary, which was there already.
    std::vector<std::string> updateLog = {firstStamp};
    for (const std::string& line : Without(PublicLines({1}), PublicLines({1}, false)))
        updateLog.push_back(line);
    updateLog.push_back(StampLine());
    for (const std::string& line : PublicLines({1, 4, 5}, false))
        updateLog.push_back(line);
    EXPECT_EQ(UpdateLog(), updateLog);
    const std::vector<std::string> steps = SetupLogSteps();
    EXPECT_TRUE(Contains(steps, "Components: Corvella Word Processor, English spellchecker, "
                                "Hyphenation module, Clip library, Basic sound scheme"));
    EXPECT_TRUE(Contains(steps, "Shortcuts for the current user"));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "Exit code 0");
}

// Quit once the extraction has started: the choices, the uninstall entry and the log of what
// was written are saved; Update.log and the word processor are left alone.
TEST_F(Integration, QuitDuringTheInstallationSavesTheChoicesAndTheInstallLogOnly) {
    const std::string dest = ProgramFolder(), program = Program();
    // An earlier installation's Update.log.
    CreateDirectoryA(DataRoot().c_str(), nullptr);
    const std::string earlier = "*0000000090A4E340\r\n" + DataRoot() + "\\Public\\Basic.asn\r\n";
    std::ofstream(DataRoot() + "\\Update.log", std::ios::binary) << earlier;
    Start();
    NextUntil("Ready to Install");
    Press("&Next >");
    ASSERT_TRUE(WaitFor([&] {
        std::vector<std::string> texts = StaticTexts(FWindow);
        return Contains(texts, "Installing") || Contains(texts, "Associate With Document Types");
    }));
    Press("Cancel");
    HWND question = WaitForDialog("Confirm");
    ASSERT_NE(question, nullptr);
    Click(FindChild(question, "Button", "&Abort"));
    ASSERT_EQ(FSetup->WaitForExit(), 0u);

    EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, kInstallKey), FirstRunChoices(dest));
    TValues entry = KeyValues(HKEY_LOCAL_MACHINE, kUninstallKey);
    EXPECT_EQ(entry["UninstallString"], Text("\"" + program + "\" -ui"));
    EXPECT_EQ(entry["DisplayVersion"], Text("3.2.13.4"));
    // What was written so far, in the order it was written, each file whole.
    std::vector<std::string> log = InstallLog(), all = ExtractionLogLines(dest);
    ASSERT_FALSE(log.empty());
    ASSERT_LE(log.size(), all.size());
    EXPECT_EQ(log, std::vector<std::string>(all.begin(), all.begin() + log.size()));
    for (const std::string& line : log)
        if (line.rfind("File Copy: ", 0) == 0) {
            std::string path = line.substr(11);
            EXPECT_EQ(FileBytes(path), PayloadFile(path.substr(path.rfind('\\') + 1)).Data) << path;
        }
    EXPECT_EQ(FileBytes(DataRoot() + "\\Update.log"), earlier);
    for (bool allUsers : {true, false})
        for (const std::string& link : ShortcutPaths(allUsers))
            EXPECT_FALSE(FileExists(link)) << link;
    EXPECT_FALSE(FileExists(dest + "\\cwp-commands.log")) << "the word processor was started";
}

// The saved document types as the association page shows them, and as they are saved again
// after the word processor was asked to register them.
TEST_F(Integration, SavedDocumentTypesAreShownAndSavedBackInTheirOrder) {
    const struct {
        const char* Saved;
        std::array<bool, 4> Shown;
        const char* SavedBack;
        const char* Arguments;
    } cases[] = {
        {"DA", {true, false, false, true}, "AD", "-assoc zelk_rtf_docx"},
        {"abcd", {false, false, false, false}, "", "-assoc zelk"},
        // No type chosen last time stays so.
        {"", {false, false, false, false}, "", "-assoc zelk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Saved);
        SetStringValue(HKEY_CURRENT_USER, kInstallKey, "EXTENSIONS", c.Saved);
        Start();
        NextUntil("Ready to Install");
        InstallFromReadyPage();
        EXPECT_EQ(TypesShown(), c.Shown);
        if (c.Saved == std::string("DA"))
            Screenshot(FWindow, "page6-document-types-saved-as-DA");
        Press("&Next >");
        ASSERT_TRUE(OnPage("Installation Complete"));
        SetCheck(kLaunchBox, false);
        Finish();
        EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, kInstallKey)["EXTENSIONS"], Text(c.SavedBack));
        EXPECT_EQ(Commands(), std::vector<std::string>{"\"" + Program() + "\" " + c.Arguments});
        CleanInstallation();
        Clean();
    }
}

// A destination on a removable drive: the choices are saved and the word processor started,
// but nothing is registered in the system and no log is written.
class FixtureDrivesPortable : public Integration {};

TEST_F(FixtureDrivesPortable, InstallationSavesTheChoicesAndLaunchesButRegistersNothing) {
    const std::string dest = "T:\\Corvella";
    TCleanup remove([&] {
        FSetup.reset();
        // The word processor started from there ends first.
        CleanInstallation();
        WaitFor([&] {
            DeleteAll(dest);
            return !FolderExists(dest);
        });
    });
    Start();
    ASSERT_TRUE(NextTo("License Agreement"));
    ASSERT_TRUE(NextTo("Choose Destination Folder"));
    SetText(FindChild(FWindow, "Edit"), dest);
    ASSERT_TRUE(NextTo("Select Components"));
    ASSERT_TRUE(NextTo("Ready to Install"));
    HWND allUsers = AnyButton(FWindow, kAllUsersBox);
    ASSERT_NE(allUsers, nullptr);
    EXPECT_FALSE(GetWindowLongA(allUsers, GWL_STYLE) & WS_VISIBLE) << "no shortcuts to place";
    // No document types to register either: the association page is left out.
    Press("&Next >");
    ASSERT_TRUE(WaitFor(
        [&] {
            std::vector<std::string> texts = StaticTexts(FWindow);
            return Contains(texts, "Installation Complete") ||
                   Contains(texts, "Associate With Document Types");
        },
        60s));
    ASSERT_TRUE(Contains(StaticTexts(FWindow), "Installation Complete"))
        << "the association page showed";
    EXPECT_TRUE(Checked(kLaunchBox));
    Finish();
    ASSERT_TRUE(WaitFor([&] { return !Commands(dest).empty(); })) << "the launch";
    EXPECT_EQ(Commands(dest), std::vector<std::string>{"\"" + dest + "\\cwp.exe\""});

    EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, kInstallKey), FirstRunChoices(dest));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_TRUE(FileExists(dest + "\\cwp.exe"));
    EXPECT_FALSE(FileExists(dest + "\\Install.log"));
    EXPECT_FALSE(FileExists(dest + "\\Update.log"));
    EXPECT_FALSE(FolderExists(DataRoot())) << "the shared data stays on the drive";
    for (bool allUsers : {true, false})
        for (const std::string& link : ShortcutPaths(allUsers))
            EXPECT_FALSE(FileExists(link)) << link;
}

} // namespace
