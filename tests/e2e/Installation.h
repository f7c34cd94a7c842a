// The fixture of the scenarios that install: setup.exe driven through every page, with all
// that an installation leaves (the destination, the shared data folders, the shortcuts, the
// registry values, the word processor still running) removed before and after each one.
#pragma once

#include "Wizard.h"

#include <cstdint>
#include <string>
#include <vector>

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

class Installation : public Wizard {
protected:
    void SetUp() override;
    void TearDown() override;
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
