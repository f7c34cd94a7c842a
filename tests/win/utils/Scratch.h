// Helpers of the Windows tests: a folder of the test's own, files, the temporary and shell
// folders pointed elsewhere for a while, and symbolic links made on the Unix side.
#pragma once

#include "utils/InstUtils.h"

#include <string>
#include <vector>

// A new folder under the system's temporary folder, deleted with its content at the end.
class TScratchFolder {
public:
    TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    ~TScratchFolder() { DeleteTree(FPath); }

    // The folder, with a trailing backslash.
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// Points TMP and TEMP (which the system's temporary folder comes from) at folder, and back
// at the end.
class TTempFolderOverride {
public:
    explicit TTempFolderOverride(const std::string& folder);
    TTempFolderOverride(const TTempFolderOverride&) = delete;
    TTempFolderOverride& operator=(const TTempFolderOverride&) = delete;
    ~TTempFolderOverride();

private:
    std::string FTmp, FTemp;
};

// Points a shell folder at path for a while: the value name (such as "Personal" or "Common
// AppData") of "User Shell Folders" under root, which the system reads at every lookup. A path
// that does not exist makes the folder unknown.
class TShellFolderOverride {
public:
    TShellFolderOverride(HKEY root, const char* name, const std::string& path);
    TShellFolderOverride(const TShellFolderOverride&) = delete;
    TShellFolderOverride& operator=(const TShellFolderOverride&) = delete;
    ~TShellFolderOverride();
    void Set(const std::string& path);

private:
    HKEY FRoot;
    std::string FName;
    bool FExisted = false;
    DWORD FType = REG_NONE;
    std::vector<BYTE> FData;
};

// Makes link (a Windows path whose folder exists) a Unix symbolic link to target, as a user of
// the Unix side would; Wine shows one to a folder as a reparse point. False when no link
// appeared.
bool MakeUnixLink(const std::string& link, const std::string& target);
// Removes such a link, or the named pipe below, from the Unix side: Wine 8 cannot remove a
// link itself, every call reaches its target (RemoveDirectory removes an empty target folder
// instead), and it cannot delete a named pipe.
void RemoveUnixEntry(const std::string& path);

// Makes path (a Windows path whose folder exists) a Unix named pipe: a writer there waits, in
// the middle of its write, until a reader has taken the bytes. False when none appeared.
bool MakeUnixFifo(const std::string& path);

void WriteTestFile(const std::string& path, const std::string& content);
std::string ReadTestFile(const std::string& path);
// A drive letter with a colon that names no drive, such as "J:".
std::string MissingDrive();
