/*
 * Gives each Windows test its own empty folder and points the temporary folder and a shell folder
 * elsewhere for a while. Each override saves the old state in its constructor and puts it back in
 * its destructor. The Unix-side helpers turn a Windows path into a Unix one through Wine's
 * exported conversion and start a Unix command. Because that command is not waited for, they then
 * poll the Windows view of the path until the change shows. The file helpers read and write in
 * binary mode, so no CR LF translation happens.
 */
#include "Scratch.h"

#include "utils/Handles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Reads into a MAX_PATH buffer. An unset variable gives length 0. A value needing MAX_PATH bytes
// or more makes the call return the needed size. Both cases give an empty string, which the
// override's destructor treats as an unset variable.
std::string Variable(const char* name) {
    char value[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableA(name, value, MAX_PATH);
    return length < MAX_PATH ? std::string(value, length) : "";
}

} // namespace

// Must be built inside a running test, since the folder is named after current_test_info's suite
// and test name. A leftover from an earlier run of the same test is deleted first, so the folder
// starts empty.
TScratchFolder::TScratchFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    FPath = JoinPath(temp, std::string("corvella-") + test->test_suite_name() + "-" + test->name() +
                               "\\");
    DeleteTree(FPath);
    CreateDirectoryA(FPath.c_str(), nullptr);
}

// Both variables are saved before they are overwritten. An empty saved value stands for a variable
// that was not set.
TTempFolderOverride::TTempFolderOverride(const std::string& folder)
    : FTmp(Variable("TMP")), FTemp(Variable("TEMP")) {
    SetEnvironmentVariableA("TMP", folder.c_str());
    SetEnvironmentVariableA("TEMP", folder.c_str());
}

// A null value deletes the variable, so one that was unset or empty before is removed rather than
// left as an empty string.
TTempFolderOverride::~TTempFolderOverride() {
    SetEnvironmentVariableA("TMP", FTmp.empty() ? nullptr : FTmp.c_str());
    SetEnvironmentVariableA("TEMP", FTemp.empty() ? nullptr : FTemp.c_str());
}

namespace {

const char kUserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// The Unix path of an existing Windows path, from Wine's own export; empty when unknown.
std::string UnixPath(const std::string& path) {
    using TGetUnixFileName = char*(CDECL*)(LPCWSTR);
    // On a system without this export, GetProcAddress gives null, and the result is an empty
    // string.
    auto get = reinterpret_cast<TGetUnixFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    // Widens each byte to one wide character, which matches the path's text only for ASCII
    // characters.
    std::wstring wide(path.begin(), path.end());
    char* unix = get ? get(wide.c_str()) : nullptr;
    std::string result = unix ? unix : "";
    // The converted name comes back allocated on the process heap, so it is freed there after
    // being copied.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

} // namespace

// The first query learns only the type and size. The second one fills FData, so the destructor can
// put back the exact bytes. A key that cannot be opened counts as a missing value.
TShellFolderOverride::TShellFolderOverride(HKEY root, const char* name, const std::string& path)
    : FRoot(root), FName(name) {
    HKEY opened = nullptr;
    RegOpenKeyExA(FRoot, kUserShellFolders, 0, KEY_QUERY_VALUE, &opened);
    TRegKey key(opened);
    DWORD size = 0;
    FExisted = key.Valid() &&
               RegQueryValueExA(key.Get(), name, nullptr, &FType, nullptr, &size) == ERROR_SUCCESS;
    // When the value is missing, size stays 0 and FData stays empty.
    FData.resize(size);
    if (FExisted)
        RegQueryValueExA(key.Get(), name, nullptr, &FType, FData.data(), &size);
    Set(path);
}

// On failure, ASSERT_EQ returns from this void function and leaves the value unchanged. The size
// includes the terminating null.
void TShellFolderOverride::Set(const std::string& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(FRoot, kUserShellFolders, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    TRegKey owner(key);
    RegSetValueExA(key, FName.c_str(), 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
}

// Puts back the saved type and bytes, or deletes the value if there was none before. If the key
// cannot be opened, nothing is restored.
TShellFolderOverride::~TShellFolderOverride() {
    HKEY key = nullptr;
    RegOpenKeyExA(FRoot, kUserShellFolders, 0, KEY_SET_VALUE, &key);
    TRegKey owner(key);
    if (!owner.Valid())
        return;
    if (FExisted)
        RegSetValueExA(key, FName.c_str(), 0, FType, FData.data(),
                       static_cast<DWORD>(FData.size()));
    else
        RegDeleteValueA(key, FName.c_str());
}

namespace {

// Runs a Unix program; Wine does not wait for one, so done tells when its work is there.
bool RunUnix(std::string command, const std::function<bool()>& done) {
    // CreateProcessA takes a writable command line, so command is a by-value copy.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    // Both handles are closed at once, since only the command's effect on the file system is
    // checked.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Polls up to 100 times, 50 ms apart, for about five seconds. The final done() check also
    // counts a change that landed after the last sleep.
    for (int i = 0; i < 100 && !done(); ++i)
        Sleep(50);
    return done();
}

// The Unix path of link, whose folder exists.
std::string UnixLinkPath(const std::string& link) {
    // Converts only the folder, since the entry itself may not exist yet. For example, "C:\a\b"
    // gives the Unix path of "C:\a" followed by "/b".
    size_t slash = link.rfind('\\');
    std::string folder = UnixPath(link.substr(0, slash));
    return folder.empty() ? "" : folder + "/" + link.substr(slash + 1);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// In its folder's listing: Wine lists a named pipe, but has no attributes for it.
bool Listed(const std::string& path) {
    WIN32_FIND_DATAA found;
    // Only whether FindFirstFileA found the name matters; TFindHandle closes the search.
    TFindHandle search(FindFirstFileA(path.c_str(), &found));
    return search.Valid();
}

} // namespace

bool MakeUnixLink(const std::string& link, const std::string& target) {
    std::string from = UnixLinkPath(link), to = UnixPath(target);
    // Both paths must convert. The link counts as made once Windows sees something at its path.
    return !from.empty() && !to.empty() &&
           RunUnix("/bin/ln -s \"" + to + "\" \"" + from + "\"", [&] { return Exists(link); });
}

void RemoveUnixEntry(const std::string& path) {
    std::string entry = UnixLinkPath(path);
    // Checks the listing rather than the attributes, so a named pipe is also seen as gone. A path
    // that does not convert does nothing.
    if (!entry.empty())
        RunUnix("/bin/rm -f \"" + entry + "\"", [&] { return !Listed(path); });
}

bool MakeUnixFifo(const std::string& path) {
    std::string fifo = UnixLinkPath(path);
    // Success is the pipe showing in the listing, because Exists finds no attributes for it.
    return !fifo.empty() &&
           RunUnix("/usr/bin/mkfifo \"" + fifo + "\"", [&] { return Listed(path); });
}

void WriteTestFile(const std::string& path, const std::string& content) {
    // Binary mode writes content byte for byte. A file that cannot be opened gets nothing written,
    // with no error.
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadTestFile(const std::string& path) {
    std::ostringstream content;
    // A file that cannot be opened reads as an empty string.
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

// Bit n of GetLogicalDrives is the letter 'A' + n. For example, with J: taken and K: free, bit 10
// is clear and "K:" is returned. When J to Y are all taken, the test is marked failed and goes on
// with an empty string.
std::string MissingDrive() {
    DWORD drives = GetLogicalDrives();
    for (char letter = 'J'; letter <= 'Y'; ++letter)
        if (!(drives & 1u << (letter - 'A')))
            return std::string(1, letter) + ":";
    ADD_FAILURE() << "every drive letter is taken";
    return "";
}
