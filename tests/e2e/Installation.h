// The fixture of the scenarios that install: setup.exe driven through every page, with all
// that an installation leaves (the destination, the shared data folders, the shortcuts, the
// registry values, the word processor still running) removed before and after each one.
#pragma once

#include "Wizard.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

inline const char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvella Word Processor";

// An entry of the payload that the shipped setup.exe carries.
struct TPayloadFile {
    std::string Name;
    double Date; // OLE Automation date, local time
    std::string Data;
};

// The payload's entries in archive order, read from the shipped setup.exe.
const std::vector<TPayloadFile>& PayloadFiles();
const TPayloadFile& PayloadFile(const std::string& name);

// A file's bytes; empty when it cannot be read.
std::string FileBytes(const std::string& path);
// A file's last-write time in local time at DOS resolution, as an OLE Automation date; 0 when
// it cannot be read.
double FileDate(const std::string& path);
// A date at DOS resolution (odd seconds and fractions dropped).
double DosResolution(double date);
bool FileExists(const std::string& path);
bool IsFolder(const std::string& path);
// Writes a file with this content, making its folders.
void PlantFile(const std::string& path, const std::string& content);
// Makes a file on drive C read-only, so that nobody may write it, and writable again.
bool MakeReadOnly(const std::string& path);
bool ClearReadOnly(const std::string& path);
// Deletes a file, or a folder with everything in it, read-only files too.
void DeleteAll(const std::string& path);
// A special folder by CSIDL number, as the program sees it.
std::string ShellFolder(int csidl);

// Where each entry of a full installation into dest lands, as (entry name, target) pairs, for
// every component, in no particular order.
std::vector<std::pair<std::string, std::string>> PlannedTargets(const std::string& dest);
// The question a file that cannot be written raises, as its dialog shows it.
std::string CannotCreateText(const std::string& target);

// A registry value as stored: its type and bytes.
struct TValue {
    DWORD Type = REG_NONE;
    std::string Data;
    bool operator==(const TValue&) const = default;
};
void PrintTo(const TValue& value, std::ostream* out);
TValue Text(const std::string& text);
TValue Number(DWORD number);

using TValues = std::map<std::string, TValue>;
// Every value of a key; view is KEY_WOW64_32KEY or KEY_WOW64_64KEY for one registry view of
// 64-bit Windows, or 0 for this program's own.
TValues KeyValues(HKEY root, const std::string& key, REGSAM view = 0);

// The lines of a text file, each ended by CR LF; what follows the last CR LF becomes a line
// of its own, marked, so that it fails every comparison.
std::vector<std::string> CrLfLines(const std::string& bytes);

// The shared data's root, without a trailing backslash.
std::string DataRoot();

// The command lines that the stand-in word processor recorded in dest.
std::vector<std::string> StandInCommands(const std::string& dest);

// A shortcut as the shell reads it back.
struct TShortcut {
    std::string Target, Folder, Description, Arguments, Icon;
    bool operator==(const TShortcut&) const = default;
};
void PrintTo(const TShortcut& s, std::ostream* out);
std::optional<TShortcut> ReadShortcut(const std::string& path);
// The shortcut's two places for every user or for the current user only.
std::array<std::string, 2> ShortcutPaths(bool allUsers);

// The setup log that the unattended scenarios ask for, in a folder whose name holds a blank.
std::string SetupLogPath();
// "/LOG=" and that path, quoted as an administrator would write it.
std::string SetupLogOption();
// The lines of the setup log, each without the time it begins with; a line without a time is
// kept whole, marked, so that it fails every comparison.
std::vector<std::string> SetupLogSteps();
// Starts setup.exe /S with these arguments and the setup log, without waiting for anything.
std::unique_ptr<TProcess> StartUnattended(const std::string& arguments);
// The same, waiting for its end (2 minutes at most); its exit code.
DWORD RunUnattended(const std::string& arguments);

class Installation : public Wizard {
protected:
    void SetUp() override;
    void TearDown() override;
    // Removes what installations leave, and the setup log.
    static void CleanInstallation();

    // Next on the ready page, then waits until the extraction has ended on the association
    // page (or, portable, the completion page).
    void InstallFromReadyPage(const std::string& nextTitle = "Associate With Document Types");

    // The default destination.
    static std::string ProgramFolder();
    // Every file of a full installation into dest (but the target except) is there with its
    // entry's bytes and date.
    static void ExpectEveryPlannedFile(const std::string& dest, const std::string& except = "");
};
