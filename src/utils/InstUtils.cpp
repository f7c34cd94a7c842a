/*
 * Path and system queries for the installer: case-insensitive text comparison, a stack of current
 * directories, the temp folder and fresh temp file names, special folders, file stamps and sizes,
 * drive kinds and cluster sizes. Entry points that older systems may lack are looked up at run
 * time by ResolveEntryPoints; until it has run, SpecialFolder always answers empty and
 * GetDiskFreeSpaceExEntry is null. TempFolder falls back on SpecialFolder, and FileStamp on
 * CurrentOleDate, so a failed query still yields a usable answer. Cluster sizes come from the
 * nearest volume that answers and feed RoundToClusters.
 */
#include "utils/InstUtils.h"

#include "framework/SystemLibrary.h"
#include "utils/Dates.h"
#include "utils/Handles.h"

#include <shlobj.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Null until ResolveEntryPoints runs, and afterwards whenever kernel32 has no such export, so
// callers must test it before use.
TGetDiskFreeSpaceExA GetDiskFreeSpaceExEntry = nullptr;

namespace {

using TSHGetFolderPathA = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
// Stays null when neither shell32 nor shfolder exports the function.
TSHGetFolderPathA SHGetFolderPathEntry = nullptr;

// Former current directories, each with a trailing backslash; the last is the top.
std::vector<std::string> DirStack;

// Functions that fill a buffer of a given length and return the length of the text, or the
// length needed when the buffer is too small (GetCurrentDirectoryA, GetTempPathA).
std::string SystemText(DWORD(WINAPI* get)(DWORD, LPSTR)) {
    // The first call, with no buffer, returns the size needed including the terminating zero; for
    // a folder of 8 characters that is 9.
    std::string text(get(0, nullptr), '\0');
    DWORD length = get(static_cast<DWORD>(text.size()), text.data());
    // The second call returns the length without the terminator when it fits, 8 in that case; a
    // length that no longer fits, such as after the directory changed between the calls, leaves
    // the text empty.
    text.resize(length < text.size() ? length : 0);
    // Cuts at the first zero, should the call have written fewer characters than it returned.
    return text.substr(0, text.find('\0'));
}

} // namespace

HMODULE LoadSystemLibrary(const char* name) {
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    // Loads by full path from the system folder so the search order cannot pick a same-named
    // library from another folder; a system path that does not fit MAX_PATH loads nothing.
    return length > 0 && length < MAX_PATH ? LoadLibraryA(JoinPath(folder, name).c_str()) : nullptr;
}

void ResolveEntryPoints() {
    // kernel32 is loaded in every process, so its handle needs no load and no release.
    GetDiskFreeSpaceExEntry =
        ProcAddress<TGetDiskFreeSpaceExA>(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA");
    // The libraries stay loaded for the life of the program, as the entry point must.
    SHGetFolderPathEntry =
        ProcAddress<TSHGetFolderPathA>(LoadSystemLibrary("shell32.dll"), "SHGetFolderPathA");
    // shfolder.dll is the fallback for shell32 versions that lack SHGetFolderPathA.
    if (!SHGetFolderPathEntry)
        SHGetFolderPathEntry =
            ProcAddress<TSHGetFolderPathA>(LoadSystemLibrary("shfolder.dll"), "SHGetFolderPathA");
}

bool TextsEqual(const std::string& a, const std::string& b) {
    std::string upperA = a, upperB = b;
    // Both copies are upper-cased in the ANSI code page, so texts of different lengths are never
    // equal.
    CharUpperBuffA(upperA.data(), static_cast<DWORD>(upperA.size()));
    CharUpperBuffA(upperB.data(), static_cast<DWORD>(upperB.size()));
    return upperA == upperB;
}

int CompareLogLines(const std::string& a, const std::string& b) {
    // CompareStringA returns CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, 1, 2 or 3, so
    // subtracting CSTR_EQUAL gives -1, 0 or 1.
    int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a.data(),
                                static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    // Zero means the call failed; the bytes decide then.
    return result == 0 ? a.compare(b) : result - CSTR_EQUAL;
}

std::string LogLineSortKey(const std::string& line) {
    // The same flags as CompareLogLines, so ordering the keys by their bytes follows that
    // comparison.
    constexpr DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE | SORT_STRINGSORT;
    const auto length = static_cast<int>(line.size());
    int size = LCMapStringA(LOCALE_USER_DEFAULT, flags, line.data(), length, nullptr, 0);
    std::string key(static_cast<size_t>(std::max(size, 0)), '\0');
    // When either mapping call fails or the sizes differ, the line itself serves as its key.
    if (size <= 0 ||
        LCMapStringA(LOCALE_USER_DEFAULT, flags, line.data(), length, key.data(), size) != size)
        return line;
    return key;
}

std::string CurrentDirPath() {
    std::string path = SystemText(GetCurrentDirectoryA);
    AddBackslash(path);
    return path;
}

void PushCurrentDir() {
    // Stored with a trailing backslash, as CurrentDirPath gives it.
    DirStack.push_back(CurrentDirPath());
}

void PopCurrentDir() {
    if (DirStack.empty())
        return;
    // A pop with nothing pushed changes nothing.
    SetCurrentDirectoryA(DirStack.back().c_str());
    DirStack.pop_back();
}

std::string TempFolder() {
    std::string folder = SystemText(GetTempPathA);
    // When the temp path does not exist, the user's documents folder is used instead.
    if (!FolderExists(folder))
        folder = SpecialFolder(CSIDL_PERSONAL);
    AddBackslash(folder);
    return folder;
}

std::string NewTempFileName() {
    std::string folder = TempFolder();
    if (folder.empty())
        return "";
    std::string stem = folder + TempNamePrefix();
    // Tries 0.tmp, 1.tmp and so on after the prefix and returns the first name that no file has;
    // the file itself is not created.
    for (unsigned n = 0;; ++n) {
        std::string path = stem + std::to_string(n) + ".tmp";
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || attributes & FILE_ATTRIBUTE_DIRECTORY)
            return path;
    }
}

std::string SpecialFolder(int32_t csidl) {
    char path[MAX_PATH] = {};
    // Answers empty when the entry point is missing or the call returns anything but S_OK, S_FALSE
    // included.
    if (!SHGetFolderPathEntry ||
        SHGetFolderPathEntry(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return "";
    return std::string(path, strnlen(path, MAX_PATH));
}

bool FolderExists(const std::string& path) {
    std::string folder = path;
    AddBackslash(folder);
    // Relative paths never count as existing folders.
    if (!IsCanonicalAbsolutePath(folder))
        return false;
    DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && attributes & FILE_ATTRIBUTE_DIRECTORY;
}

double CurrentOleDate() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    TDateTimeParts parts;
    parts.Year = now.wYear;
    parts.Month = now.wMonth;
    parts.Day = now.wDay;
    parts.Hour = now.wHour;
    parts.Minute = now.wMinute;
    parts.Second = now.wSecond;
    // The milliseconds become a fraction of a day: 500 ms adds 500 / 86400000, about 0.0000058.
    return EncodeOleDate(parts) + now.wMilliseconds / 86400000.0;
}

double FileStamp(const std::string& path, bool lastWrite) {
    WIN32_FIND_DATAA item;
    TFindHandle find(FindFirstFileA(path.c_str(), &item));
    FILETIME local;
    WORD dosDate, dosTime;
    double stamp;
    // Goes through local time and DOS fields, so the stamp has two-second resolution; any failing
    // step, including a time outside the DOS range, falls back to the current time.
    if (find.Valid() &&
        FileTimeToLocalFileTime(lastWrite ? &item.ftLastWriteTime : &item.ftCreationTime, &local) &&
        FileTimeToDosDateTime(&local, &dosDate, &dosTime) &&
        DosDateTimeToOleDate(dosDate, dosTime, stamp))
        return stamp;
    return CurrentOleDate();
}

double FileWriteStamp(const std::string& path) {
    return FileStamp(path, true);
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t FileSizeOf(const std::string& path) {
    // Access 0 is enough to read the size; -1 when the file cannot be opened.
    TFileHandle file(CreateFileA(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &size))
        return -1;
    return size.QuadPart;
}

UINT DriveTypeOf(const std::string& path) {
    std::string root = DrivePart(path);
    if (root.empty())
        return DRIVE_NO_ROOT_DIR;
    AddBackslash(root);
    return GetDriveTypeA(root.c_str());
}

bool IsPortableDrive(const std::string& path) {
    UINT type = DriveTypeOf(path);
    if (type == DRIVE_REMOVABLE)
        return true;
    std::string drive = DrivePart(path);
    // Only a drive letter with its colon, such as "C:", can be opened as \\.\C:; other forms count
    // as not portable.
    if (type != DRIVE_FIXED || drive.size() != 2)
        return false;
    // No access rights are asked for: the query needs none, and reading a volume needs an
    // administrator.
    TFileHandle volume(CreateFileA(("\\\\.\\" + drive).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
    if (!volume.Valid())
        return false;
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    // Aligned so the cast to STORAGE_DEVICE_DESCRIPTOR below reads a properly aligned structure.
    alignas(STORAGE_DEVICE_DESCRIPTOR) BYTE buffer[548] = {};
    DWORD returned = 0;
    if (!DeviceIoControl(volume.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer,
                         sizeof buffer, &returned, nullptr))
        return false;
    const auto* device = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer);
    // A fixed drive counts as portable when it sits on a USB or 1394 bus or reports removable
    // media.
    return device->BusType == BusType1394 || device->BusType == BusTypeUsb ||
           device->RemovableMedia;
}

namespace {

// Bytes per cluster of the volume of root (null: the current directory's); 0 when unknown.
int32_t VolumeClusterSize(const char* root) {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters, clusters;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return 0;
    // Multiplied in 64 bits so the product cannot overflow before its range is checked.
    int64_t size = int64_t{sectorsPerCluster} * bytesPerSector;
    return size > 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
}

// The folder itself or its nearest ancestor that exists; empty when none does.
std::string NearestExistingFolder(std::string folder) {
    AddBackslash(folder);
    while (!folder.empty() && !FolderExists(folder)) {
        std::string parent = ParentFolder(folder);
        // A parent no shorter than the folder means the top was reached without finding one that
        // exists.
        if (parent.size() >= folder.size())
            return "";
        folder = parent;
    }
    return folder;
}

} // namespace

int32_t ClusterSize(const std::string& folder) {
    // The usual cluster of the file systems of the day, for when no volume answers.
    constexpr int32_t kDefaultClusterSize = 4096;
    // The drive root, the second volume asked after the nearest existing folder.
    std::string root = DrivePart(folder);
    AddBackslash(root);
    // Some systems answer for a drive root only, so that comes next.
    for (const std::string& volume : {NearestExistingFolder(folder), root})
        if (int32_t size = volume.empty() ? 0 : VolumeClusterSize(volume.c_str()); size > 0)
            return size;
    // Then the current directory's volume, and 4096 bytes only when no volume answers at all.
    int32_t size = VolumeClusterSize(nullptr);
    return size > 0 ? size : kDefaultClusterSize;
}

int64_t RoundToClusters(const std::string& folder, int64_t size) {
    // Rounds with the cluster size of folder's volume, as ClusterSize finds it.
    return RoundToClusters(size, ClusterSize(folder));
}
