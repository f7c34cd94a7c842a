// The install log and the file operations around it, and the size of a folder tree.
#include "utils/InstUtils.h"

#include "utils/Handles.h"

#include <objidl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

// The lines of the install log; while it is null, LogLine writes nothing.
std::unique_ptr<TStringList> InstallLog;
std::string InstallLogPath;
bool InstallStarted = false;
// Nesting depth of SuspendLogging; LogLine writes only at zero, so each suspend needs its own
// resume.
int32_t LogSuppressCount = 0;

void LogLine(const std::string& line) {
    // A line already present under CompareLogLines, which ignores case, is not added again, so a
    // folder made twice is logged once.
    if (LogSuppressCount != 0 || !InstallLog || InstallLog->IndexOf(line, CompareLogLines) >= 0)
        return;
    InstallLog->Add(line);
}

void SuspendLogging() {
    ++LogSuppressCount;
}

void ResumeLogging() {
    --LogSuppressCount;
}

void ForceFolder(const std::string& path) {
    std::string folder = path;
    AddBackslash(folder);
    if (!IsCanonicalAbsolutePath(folder) || IsRootPath(folder) || FolderExists(folder))
        return;
    // Parents are made first, each logging its own line, so the log lists folders from the
    // outermost in; a drive root or an existing folder ends the recursion.
    ForceFolder(ParentFolder(folder));
    CreateDirectoryA(path.c_str(), nullptr);
    LogLine("Made Dir: " + path);
}

namespace {

bool IsDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Removes a junction or symbolic link itself, leaving what it points to alone.
void DeleteLink(const std::string& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryA(path.c_str());
    else
        DeleteFileA(path.c_str());
}

// Deletes one entry of a folder: a link itself, a folder with its tree, or a file.
void DeleteEntry(const std::string& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        DeleteLink(path, attributes);
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        DeleteTree(path);
    else
        DeleteFileA(path.c_str());
}

} // namespace

void DeleteTree(const std::string& path) {
    std::string folder = path;
    AddBackslash(folder);
    // Relative paths and drive roots are never deleted.
    if (!IsCanonicalAbsolutePath(folder) || IsRootPath(folder))
        return;
    // Asked without the trailing backslash, which could lead through a link to its target.
    std::string name = folder.substr(0, folder.size() - 1);
    DWORD attributes = GetFileAttributesA(name.c_str());
    // A junction or symbolic link given as the tree is removed itself, so its target's contents
    // are never walked.
    if (attributes != INVALID_FILE_ATTRIBUTES && attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        DeleteLink(name, attributes);
        return;
    }
    WIN32_FIND_DATAA item;
    TFindHandle find(FindFirstFileA((folder + "*.*").c_str(), &item));
    if (find.Valid())
        do
            if (!IsDotEntry(item.cFileName))
                DeleteEntry(folder + item.cFileName, item.dwFileAttributes);
        while (FindNextFileA(find.Get(), &item));
    // The search is closed before the folder goes, so its handle no longer holds the folder open.
    find.Reset();
    RemoveDirectoryA(folder.c_str());
}

namespace {

// The KB of a tree that exists; links inside it count nothing.
int64_t TreeSizeKB(const std::string& folder, int32_t clusterSize) {
    int64_t total = 0;
    WIN32_FIND_DATAA item;
    TFindHandle find(FindFirstFileA((folder + "*.*").c_str(), &item));
    if (find.Valid())
        do {
            // Links are skipped, so a junction back into the tree cannot loop and a target
            // elsewhere adds nothing.
            if (IsDotEntry(item.cFileName) || item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                continue;
            std::string path = folder + item.cFileName;
            // Each file counts its size as RoundToClusters gives it, with any negative result
            // (FileSizeOf gives -1 when it cannot open a file) taken as 0, then divided down to
            // whole KB.
            if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                total += TreeSizeKB(path + "\\", clusterSize);
            else
                total +=
                    std::max<int64_t>(RoundToClusters(FileSizeOf(path), clusterSize), 0) / 1024;
        } while (FindNextFileA(find.Get(), &item));
    return total;
}

} // namespace

int32_t GetFolderSizeKB(const std::string& folder, int32_t clusterSize) {
    std::string path = folder;
    AddBackslash(path);
    if (!IsCanonicalAbsolutePath(path))
        return 0;
    // A relative path counts 0, and a total beyond the 32-bit range is clamped to INT32_MAX KB.
    return static_cast<int32_t>(std::min<int64_t>(TreeSizeKB(path, clusterSize), INT32_MAX));
}

void WriteTextFile(const std::string& path, const std::string& content) {
    // CREATE_ALWAYS replaces an existing file's contents; while it is open, others may read it but
    // not write it.
    TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    DWORD written;
    if (file.Valid())
        WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written,
                  nullptr);
}

namespace {

std::wstring WideText(const std::string& text) {
    // A first call gives the UTF-16 length needed; 0, for empty text or a failed conversion,
    // leaves the result empty.
    int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

} // namespace

bool CreateShortcut(const std::string& link, const std::string& target, const std::string& folder,
                    const std::string& description) {
    std::string linkFolder = ParentFolder(link);
    TComPtr<IShellLinkA> shellLink;
    TComPtr<IPersistFile> file;
    // Nothing is made and nothing logged when the link's folder is relative or the shell link
    // object cannot be created.
    if (!IsCanonicalAbsolutePath(linkFolder) ||
        FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                shellLink.Receive())))
        return false;
    shellLink->SetPath(target.c_str());
    shellLink->SetWorkingDirectory(folder.c_str());
    shellLink->SetDescription(description.c_str());
    if (FAILED(shellLink->QueryInterface(IID_IPersistFile, file.Receive())))
        return false;
    // The folder is made only once both interfaces exist, just before the save needs it.
    ForceFolder(linkFolder);
    // IPersistFile takes a wide name, so the ANSI text is converted through the system code page.
    if (FAILED(file->Save(WideText(link).c_str(), TRUE)))
        return false;
    // Logged with the same prefix as a copied file.
    LogLine("File Copy: " + link);
    return true;
}

void DeleteTempLeftovers() {
    std::string folder = TempFolder();
    if (folder.empty())
        return;
    // Entries of the temp folder whose names begin with this prefix, the one NewTempFileName
    // builds names from, are deleted, folders with their trees and links by themselves.
    std::string prefix = TempNamePrefix();
    WIN32_FIND_DATAA item;
    TFindHandle find(FindFirstFileA((folder + "*.*").c_str(), &item));
    if (find.Valid())
        do
            if (std::strncmp(item.cFileName, prefix.c_str(), prefix.size()) == 0)
                DeleteEntry(folder + item.cFileName, item.dwFileAttributes);
        while (FindNextFileA(find.Get(), &item));
}
