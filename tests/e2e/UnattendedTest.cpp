// The unattended installation, setup.exe /S: what it leaves beside what the wizard leaves with
// the same choices, each of its exit codes with the setup log naming the cause, a portable
// destination, the usage message, and no window of its own at any moment.
#include "Installation.h"
#include "support/Bitness.h"

#include <shlobj.h>
#include <tlhelp32.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

const char kDestParent[] = "C:\\Some Place";
const char kDest[] = "C:\\Some Place\\Corvella";
const char kTooOld[] = "Error: This program requires Windows 2000 or later.";

std::string DestOption(const std::string& dest) {
    return "\"-d" + dest + "\"";
}

// The lines of the setup log that hold text.
size_t CountSteps(const std::vector<std::string>& steps, const std::string& text) {
    return static_cast<size_t>(std::count_if(steps.begin(), steps.end(), [&](const std::string& s) {
        return s.find(text) != std::string::npos;
    }));
}

// The files of a tree, each with its size, checksum and date, by full path; the logs and the
// install stamp, which hold times, as their content shows apart from the times.
void DescribeTree(const std::string& folder, std::map<std::string, std::string>& files) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName, path = folder + "\\" + name;
        if (name == "." || name == ".." || name == "cwp-commands.log")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            DescribeTree(path, files);
            continue;
        }
        std::string bytes = FileBytes(path);
        if (name == "install_stamp") {
            files[path] = std::to_string(bytes.size()) + " bytes";
        } else if (name == "Update.log") {
            for (const std::string& line : CrLfLines(bytes))
                files[path] += (line.rfind('*', 0) == 0 ? "*(stamp)" : line) + "\n";
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "%zu bytes, CRC %08lx, %.8f", bytes.size(),
                          crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                static_cast<uInt>(bytes.size())),
                          name == "Install.log" ? 0.0 : FileDate(path));
            files[path] = text;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// What an installation into dest leaves in the system, times apart: the files of the
// destination and of the data folders, the saved choices, the uninstall entry, the shortcuts.
struct TLeftBehind {
    std::map<std::string, std::string> Files;
    TValues Choices, Entry;
    std::vector<std::optional<TShortcut>> Shortcuts;
};

TLeftBehind LeftBehind(const std::string& dest) {
    TLeftBehind left;
    for (const std::string& tree : {dest, DataRoot(), ShellFolder(CSIDL_PERSONAL) + "\\Corvella"})
        DescribeTree(tree, left.Files);
    left.Choices = KeyValues(HKEY_CURRENT_USER, kInstallKey);
    left.Entry = KeyValues(HKEY_LOCAL_MACHINE, kUninstallKey);
    left.Entry.erase("InstallDate");
    for (bool allUsers : {true, false})
        for (const std::string& link : ShortcutPaths(allUsers))
            left.Shortcuts.push_back(ReadShortcut(link));
    return left;
}

// True when every line of part occurs in whole, in the same order.
bool InOrderWithin(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    auto at = whole.begin();
    for (const std::string& line : part) {
        at = std::find(at, whole.end(), line);
        if (at == whole.end())
            return false;
        ++at;
    }
    return true;
}

// The processes of this name that run in the prefix.
int ProcessesNamed(const char* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        count += _stricmp(entry.szExeFile, name) == 0;
    CloseHandle(snapshot);
    return count;
}

class Unattended : public Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        DeleteAll(kDestParent);
    }
    void TearDown() override {
        Installation::TearDown();
        DeleteAll(kDestParent);
    }
    // What a failure before the installation leaves: nothing but the empty keys that reading
    // the saved choices makes, and the setup log ending with the code.
    static void ExpectNothingWritten(const std::string& dest, DWORD code) {
        EXPECT_FALSE(KeyHasValues(HKEY_CURRENT_USER, kInstallKey));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
        EXPECT_FALSE(IsFolder(dest)) << dest;
        EXPECT_FALSE(IsFolder(DataRoot()));
        for (bool allUsers : {true, false})
            for (const std::string& link : ShortcutPaths(allUsers))
                EXPECT_FALSE(FileExists(link)) << link;
        std::vector<std::string> steps = SetupLogSteps();
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), "Exit code " + std::to_string(code));
    }
};

TEST_F(Unattended, FirstRunLeavesWhatTheWizardLeaves) {
    const std::string program = std::string(kDest) + "\\cwp.exe";
    // The wizard, with what its pages offer, into the same destination, started at the end.
    Start(DestOption(kDest) + " " + SetupLogOption());
    NextUntil("Ready to Install");
    InstallFromReadyPage();
    Press("&Next >");
    ASSERT_TRUE(OnPage("Installation Complete"));
    Press("&Finish");
    ASSERT_EQ(FSetup->WaitForExit(), 0u);
    ASSERT_TRUE(WaitFor([&] { return StandInCommands(kDest).size() == 2; })) << "the start";
    const TLeftBehind wizard = LeftBehind(kDest);
    const std::vector<std::string> wizardCommands = StandInCommands(kDest);
    const std::vector<std::string> wizardSteps = SetupLogSteps();
    FSetup.reset();
    CleanInstallation();
    Clean();
    DeleteAll(kDestParent);

    ASSERT_EQ(RunUnattended(DestOption(kDest)), 0u);
    ASSERT_TRUE(WaitFor([&] { return !StandInCommands(kDest).empty(); }));
    const TLeftBehind unattended = LeftBehind(kDest);
    // Every planned file, Install.log, Update.log and the install stamp.
    EXPECT_EQ(wizard.Files.size(), PlannedTargets(kDest).size() + 3);
    EXPECT_EQ(unattended.Files.size(), wizard.Files.size());
    for (const auto& [path, described] : wizard.Files) {
        auto found = unattended.Files.find(path);
        if (found == unattended.Files.end())
            ADD_FAILURE() << "missing " << path;
        else
            EXPECT_EQ(found->second, described) << path;
    }
    EXPECT_EQ(unattended.Files.count(std::string(kDest) + "\\Install.log"), 1u);
    EXPECT_EQ(unattended.Files.count(DataRoot() + "\\Update.log"), 1u);
    EXPECT_EQ(unattended.Choices, wizard.Choices);
    EXPECT_EQ(unattended.Choices.at("LAUNCH"), Number(1)) << "the choice is kept";
    EXPECT_EQ(unattended.Entry, wizard.Entry);
    EXPECT_EQ(unattended.Entry.at("UninstallString"), Text("\"" + program + "\" -ui"));
    EXPECT_EQ(unattended.Shortcuts, wizard.Shortcuts);
    EXPECT_TRUE(unattended.Shortcuts[0].has_value()) << "for every user";
    // The same association command; the word processor is not started.
    EXPECT_EQ(wizardCommands, (std::vector<std::string>{"\"" + program + "\" -assoc zelk_cod",
                                                        "\"" + program + "\""}));
    EXPECT_EQ(StandInCommands(kDest), std::vector<std::string>{wizardCommands[0]});

    // Both runs logged their steps; the unattended one did what the wizard did, in its order.
    std::vector<std::string> steps = SetupLogSteps();
    ASSERT_GT(steps.size(), 2u);
    ASSERT_GT(wizardSteps.size(), 2u);
    EXPECT_EQ(steps.back(), "Exit code 0");
    EXPECT_EQ(wizardSteps.back(), "Exit code 0");
    EXPECT_TRUE(Contains(wizardSteps, "The wizard was finished"));
    EXPECT_TRUE(
        InOrderWithin(std::vector<std::string>(steps.begin() + 1, steps.end()),
                      std::vector<std::string>(wizardSteps.begin() + 1, wizardSteps.end())));
    for (const char* step : {"Components: Corvella Word Processor, English spellchecker, "
                             "Hyphenation module, Document templates, Clip library, Basic sound "
                             "scheme",
                             "Every file extracted", "Update.log written", "Install.log saved"})
        EXPECT_TRUE(Contains(steps, step)) << step;
}

// A read-only file is tried again a second apart: made writable meanwhile, it is installed.
TEST_F(Unattended, FileMadeWritableDuringTheRetriesIsInstalled) {
    const std::string dest = ProgramFolder(), licence = dest + "\\License.txt";
    PlantFile(licence, "an older licence");
    TCleanup writable([&] { ClearReadOnly(licence); });
    ASSERT_TRUE(MakeReadOnly(licence));
    std::unique_ptr<TProcess> setup = StartUnattended("");
    // The first try and two retries have failed.
    ASSERT_TRUE(WaitFor([] { return CountSteps(SetupLogSteps(), "License.txt") >= 3; }, 30s));
    ASSERT_TRUE(ClearReadOnly(licence));
    EXPECT_EQ(setup->WaitForExit(60s), 0u);

    for (const auto& [name, target] : PlannedTargets(dest))
        EXPECT_EQ(FileBytes(target), PayloadFile(name).Data) << target;
    std::vector<std::string> steps = SetupLogSteps();
    size_t failures = CountSteps(steps, "Error: Cannot create file \"" + licence + "\".");
    EXPECT_GE(failures, 3u);
    EXPECT_LE(failures, 5u);
    EXPECT_EQ(CountSteps(steps, "Answered Retry"), failures);
    EXPECT_EQ(CountSteps(steps, "Answered Abort"), 0u);
    EXPECT_EQ(CountSteps(steps, "Answered Ignore"), 0u);
    EXPECT_EQ(steps.back(), "Exit code 0");
}

// Kept read-only, the file stops the installation after 5 retries, as Abort does in the wizard:
// what was written stays, and nothing further is written.
TEST_F(Unattended, FileThatStaysReadOnlyStopsTheInstallationWithCode2) {
    const std::string dest = ProgramFolder(), licence = dest + "\\License.txt";
    PlantFile(licence, "an older licence");
    TCleanup writable([&] { ClearReadOnly(licence); });
    ASSERT_TRUE(MakeReadOnly(licence));
    ASSERT_EQ(RunUnattended(""), 2u);

    EXPECT_EQ(FileBytes(licence), "an older licence");
    EXPECT_EQ(FileBytes(dest + "\\cwp.exe"), PayloadFile("cwp.exe").Data) << "written before";
    for (const auto& [name, target] : PlannedTargets(dest)) {
        if (name != "cwp.exe" && target != licence) {
            EXPECT_FALSE(FileExists(target)) << target;
        }
    }
    EXPECT_TRUE(StandInCommands(dest).empty()) << "no document types registered";
    for (bool allUsers : {true, false})
        for (const std::string& link : ShortcutPaths(allUsers))
            EXPECT_FALSE(FileExists(link)) << link;
    EXPECT_FALSE(FileExists(DataRoot() + "\\Update.log"));
    // As after Abort in the wizard: the choices, the uninstall entry and the log of what was
    // written.
    EXPECT_TRUE(KeyHasValues(HKEY_CURRENT_USER, kInstallKey));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_TRUE(
        Contains(CrLfLines(FileBytes(dest + "\\Install.log")), "File Copy: " + dest + "\\cwp.exe"));

    std::vector<std::string> lines = CrLfLines(FileBytes(SetupLogPath()));
    std::vector<std::string> failures;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(failures), [&](const auto& line) {
        return line.find("Error: Cannot create file \"" + licence + "\".") != std::string::npos;
    });
    ASSERT_EQ(failures.size(), 6u) << "the first try and 5 retries";
    // With the system's reason.
    EXPECT_NE(failures.front().find("Windows error 5: "), std::string::npos) << failures.front();
    // A second apart: the times of the first and the last, to the second, lie at least 4 apart.
    auto seconds = [](const std::string& line) {
        return std::stoi(line.substr(11, 2)) * 3600 + std::stoi(line.substr(14, 2)) * 60 +
               std::stoi(line.substr(17, 2));
    };
    EXPECT_GE((seconds(failures.back()) - seconds(failures.front()) + 86400) % 86400, 4);
    std::vector<std::string> steps = SetupLogSteps();
    EXPECT_EQ(CountSteps(steps, "Answered Retry"), 5u);
    EXPECT_EQ(CountSteps(steps, "Answered Abort"), 1u);
    EXPECT_EQ(CountSteps(steps, "Answered Ignore"), 0u);
    EXPECT_EQ(steps.back(), "Exit code 2");
}

// Update.log, which cannot be written while a folder stands in its place, is tried again like a
// file of the extraction; the rest of the installation is there.
TEST_F(Unattended, UpdateLogThatCannotBeWrittenGivesCode2) {
    ASSERT_TRUE(CreateDirectoryA(DataRoot().c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((DataRoot() + "\\Update.log").c_str(), nullptr));
    ASSERT_EQ(RunUnattended(""), 2u);
    for (const auto& [name, target] : PlannedTargets(ProgramFolder()))
        EXPECT_EQ(FileBytes(target), PayloadFile(name).Data) << target;
    for (const std::string& link : ShortcutPaths(true))
        EXPECT_TRUE(FileExists(link)) << link;
    EXPECT_TRUE(KeyHasValues(HKEY_CURRENT_USER, kInstallKey));
    EXPECT_TRUE(FileExists(ProgramFolder() + "\\Install.log"));
    std::vector<std::string> steps = SetupLogSteps();
    EXPECT_EQ(CountSteps(steps, "Update.log"), 6u);
    EXPECT_EQ(CountSteps(steps, "Retrying in a second"), 5u);
    EXPECT_EQ(steps.back(), "Exit code 2");
}

TEST_F(Unattended, RunningWordProcessorGivesCode3) {
    TProcess wordProcessor(BuildPath("tools\\cwp.exe"), "");
    ASSERT_NE(wordProcessor.WaitForWindow("Corvella Word Processor (stand-in)"), nullptr);
    EXPECT_EQ(RunUnattended(""), 3u);
    ExpectNothingWritten(ProgramFolder(), 3);
    EXPECT_EQ(CountSteps(SetupLogSteps(), "A copy of Corvella Word Processor is running"), 1u);
}

// A drive of 4 MB holds less than the product needs.
TEST_F(Unattended, SmallDriveGivesCode4) {
    MountSmallDrive('s', 4);
    EXPECT_EQ(RunUnattended(DestOption("S:\\Corvella")), 4u);
    ExpectNothingWritten("S:\\Corvella", 4);
    EXPECT_EQ(CountSteps(SetupLogSteps(), "Error: Not enough free space for \"S:\\Corvella\""), 1u);
}

TEST_F(Unattended, UnusableDestinationGivesCode5) {
    ASSERT_EQ(GetDriveTypeA("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR)) << "Q: is no drive";
    ASSERT_TRUE(FileExists("C:\\windows\\win.ini"));
    for (const char* dest : {"Q:\\Corvella", "Corvella", "", "C:\\Some Place/Corvella",
                             "C:\\windows\\win.ini\\Corvella"}) {
        SCOPED_TRACE(dest);
        EXPECT_EQ(RunUnattended(DestOption(dest)), 5u);
        ExpectNothingWritten(dest, 5);
        EXPECT_EQ(
            CountSteps(SetupLogSteps(), std::string("Error: The destination \"") + dest + "\""),
            1u);
        Clean();
    }
    EXPECT_FALSE(IsFolder(kDestParent));
}

// No message and no window: the code tells.
TEST_F(Unattended, OldWindowsGivesCode6) {
    for (const char* version : {"win98", "nt40"}) {
        SCOPED_TRACE(version);
        SetStringValue(HKEY_CURRENT_USER, kAppDefaults, "Version", version);
        std::unique_ptr<TProcess> setup = StartUnattended("");
        TWindowWatch watch(*setup);
        EXPECT_EQ(watch.Wait(), std::vector<std::string>());
        EXPECT_EQ(setup->WaitForExit(), 6u);
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
        std::vector<std::string> steps = SetupLogSteps();
        EXPECT_TRUE(Contains(steps, kTooOld));
        EXPECT_EQ(steps.back(), "Exit code 6");
    }
}

// A damaged payload ends as a failure that nothing handles, without the message box.
TEST_F(Unattended, DamagedPayloadGivesCode1WithoutAMessage) {
    std::string payload = FileBytes(BuildPath("payload\\files.bin"));
    std::string exe = SetupWithPayload("setup-unattended-truncated", payload.substr(0, 1000));
    ASSERT_FALSE(exe.empty());
    TProcess setup(exe, "/S " + SetupLogOption(), {}, TStartWait::Nothing);
    TWindowWatch watch(setup);
    EXPECT_EQ(watch.Wait(), std::vector<std::string>());
    EXPECT_EQ(setup.WaitForExit(), 1u);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
    std::vector<std::string> steps = SetupLogSteps();
    EXPECT_TRUE(Contains(steps, "Error: Exception EZlibTruncated"));
    EXPECT_EQ(steps.back(), "Exit code 1");
}

// From its start to its end, through a second of retries, the unattended setup shows no window
// and no taskbar button: the desktop stays empty.
TEST_F(Unattended, ShowsNoWindowAtAnyMoment) {
    const std::string licence = ProgramFolder() + "\\License.txt";
    PlantFile(licence, "an older licence");
    TCleanup writable([&] { ClearReadOnly(licence); });
    ASSERT_TRUE(MakeReadOnly(licence));
    std::unique_ptr<TProcess> setup = StartUnattended("");
    TWindowWatch watch(*setup);
    ASSERT_TRUE(WaitFor([] { return CountSteps(SetupLogSteps(), "Answered Retry") >= 1; }, 30s));
    Screenshot(GetDesktopWindow(), "unattended-desktop");
    ASSERT_TRUE(ClearReadOnly(licence));
    EXPECT_EQ(watch.Wait(), std::vector<std::string>());
    EXPECT_GT(watch.Looks(), 10) << "looked again and again while it ran";
    EXPECT_EQ(setup->WaitForExit(), 0u);
}

// "start /wait" returns once the installation has ended, and the setup has ended by itself.
TEST_F(Unattended, StartWaitReturnsAfterTheInstallation) {
    std::string command = "/c start \"\" /wait \"" + BuildPath("src\\startup\\setup.exe") +
                          "\" /S " + SetupLogOption();
    TProcess shell("C:\\windows\\system32\\cmd.exe", command, {}, TStartWait::Nothing);
    EXPECT_EQ(shell.WaitForExit(120s), 0u);
    EXPECT_EQ(ProcessesNamed("setup.exe"), 0);
    EXPECT_EQ(SetupLogSteps().back(), "Exit code 0");
    EXPECT_TRUE(FileExists(ProgramFolder() + "\\Install.log"));
    EXPECT_TRUE(KeyHasValues(HKEY_CURRENT_USER, kInstallKey));
    for (const auto& [name, target] : PlannedTargets(ProgramFolder()))
        EXPECT_TRUE(FileExists(target)) << target;
}

TEST_F(Unattended, UsageShowsItsMessageBox) {
    for (const char* arguments : {"/?", "/S /?"}) {
        SCOPED_TRACE(arguments);
        TProcess setup(BuildPath("src\\startup\\setup.exe"), arguments);
        HWND box = setup.WaitForWindow(kCaption);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ClassOf(box), "#32770") << "a message box";
        std::vector<std::string> texts = StaticTexts(box);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
            return text.rfind("Usage: setup.exe [/S] [-dFOLDER] [/LOG=FILE] [/?]", 0) == 0;
        }));
        if (arguments == std::string("/?"))
            Screenshot(box, "usage");
        Click(FindChild(box, "Button", "OK"));
        EXPECT_EQ(setup.WaitForExit(), 0u);
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey)) << "nothing else happens";
    }
}

// A destination on T:, the removable drive of the drives fixture.
class FixtureDrivesUnattended : public Unattended {
protected:
    void TearDown() override {
        Unattended::TearDown();
        DeleteAll("T:\\Corvella");
    }
};

TEST_F(FixtureDrivesUnattended, PortableInstallationFillsTheDestinationAlone) {
    const std::string dest = "T:\\Corvella";
    DeleteAll(dest);
    ASSERT_EQ(RunUnattended(DestOption(dest)), 0u);
    EXPECT_EQ(FileBytes(dest + "\\cwp.exe"), PayloadFile("cwp.exe").Data);
    EXPECT_EQ(FileBytes(dest + "\\Spellcheck\\English (British).cache"),
              PayloadFile("English (American).cache").Data);
    EXPECT_TRUE(IsFolder(dest + "\\Clip Library"));
    EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, kInstallKey).at("MAINDIR"), Text(dest));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(FileExists(dest + "\\Install.log"));
    EXPECT_FALSE(FileExists(dest + "\\install_stamp"));
    EXPECT_FALSE(IsFolder(DataRoot()));
    EXPECT_TRUE(StandInCommands(dest).empty()) << "nothing registered, nothing started";
    for (bool allUsers : {true, false})
        for (const std::string& link : ShortcutPaths(allUsers))
            EXPECT_FALSE(FileExists(link)) << link;
    std::vector<std::string> steps = SetupLogSteps();
    EXPECT_TRUE(Contains(steps, "Installing into \"T:\\Corvella\", a portable drive"));
    EXPECT_EQ(steps.back(), "Exit code 0");
}

} // namespace
