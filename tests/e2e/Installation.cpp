/*
 * Gives the end-to-end tests what they compare against and how they reset the machine. The payload
 * is inflated from the shipped setup.exe and indexed once into named files with bytes and dates.
 * The files the installer writes are then checked against that payload, with dates at DOS
 * resolution. Other helpers plant, lock and delete files, read registry values, shortcuts and the
 * setup log, and start unattended runs. The `Installation` fixture wipes every trace of an
 * installation before and after each test, so tests do not see each other's files.
 */
#include "Installation.h"

#include "payload/Archive.h"
#include "utils/Dates.h"

#include <objidl.h>
#include <shlobj.h>
#include <zlib.h>

#include <stdexcept>

namespace {

const char kShortcut[] = "Corvella Word Processor.lnk";

// Inflates in 64 KB rounds, appending what each round produced, while zlib reports progress. Only
// a clean stream end is accepted; truncated or empty input stops with another status and throws.
std::string Inflate(const std::string& compressed) {
    z_stream z = {};
    inflateInit(&z);
    z.next_in = reinterpret_cast<const Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::runtime_error("the build's payload does not inflate");
    return out;
}

// An `EnumWindows` callback. A top-level window carrying this property is sent a posted `WM_CLOSE`
// and flagged. It returns TRUE so that every window is visited, not just the first match.
BOOL CALLBACK CloseWordProcessor(HWND window, LPARAM closed) {
    if (GetPropA(window, "1.x Birch Gale")) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        *reinterpret_cast<bool*>(closed) = true;
    }
    return TRUE;
}

// Besides reporting, each call asks the found windows to close, so polling it both waits for and
// drives the shutdown.
bool WordProcessorRuns() {
    bool found = false;
    EnumWindows(CloseWordProcessor, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

// Built on the first call and cached for the test program's life. Each entry's bytes are cut from
// the inflated archive at its offset and size. If `Inflate` throws, the static is not set and a
// later call tries again.
const std::vector<TPayloadFile>& PayloadFiles() {
    static const std::vector<TPayloadFile> files = [] {
        std::string archive = Inflate(ShippedPayload());
        TArchiveIndexer indexer;
        indexer.Add(reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
        std::vector<TPayloadFile> read;
        for (const TAttachedFile& entry : indexer.Finish())
            read.push_back({entry.Name, entry.Date,
                            archive.substr(static_cast<size_t>(entry.Offset),
                                           static_cast<size_t>(entry.Size))});
        return read;
    }();
    return files;
}

// An exact match on the name, folder prefix included. An unknown name throws, so a typo fails the
// test instead of comparing against empty bytes.
const TPayloadFile& PayloadFile(const std::string& name) {
    for (const TPayloadFile& file : PayloadFiles())
        if (file.Name == name)
            return file;
    throw std::runtime_error("the payload has no " + name);
}

// Shares reading and writing, so a file that another process still has open can be read. A missing
// file gives an empty string, the same as an empty file. The result is cut to the bytes actually
// read.
std::string FileBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty())
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// The last-write time is taken as local time and passed through DOS date and time, which has
// two-second steps. It yields 0 when any step fails, which is why the payload side goes through
// `DosResolution`.
double FileDate(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    WORD dosDate, dosTime;
    double date = 0;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
        FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
        FileTimeToDosDateTime(&local, &dosDate, &dosTime))
        DosDateTimeToOleDate(dosDate, dosTime, date);
    return date;
}

// Rounds a payload date through the same DOS form that `FileDate` yields, so installed and
// expected dates compare exactly. It gives 0 when the date has no DOS form.
double DosResolution(double date) {
    uint16_t dosDate, dosTime;
    double rounded = 0;
    if (OleDateToDosDateTime(date, dosDate, dosTime))
        DosDateTimeToOleDate(dosDate, dosTime, rounded);
    return rounded;
}

// Attributes are cleared first so read-only entries can be removed. Files and reparse points are
// deleted without descending, so a junction goes away without touching its target. Both delete
// calls are tried because a reparse point can be a file or a folder. A missing path does nothing.
void DeleteAll(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        DeleteFileA(path.c_str());
        RemoveDirectoryA(path.c_str());
        return;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            if (std::string name = found.cFileName; name != "." && name != "..")
                DeleteAll(path + "\\" + name);
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates the missing parent folders and overwrites any existing file. Nothing is reported; tests
// check the outcome themselves.
void PlantFile(const std::string& path, const std::string& content) {
    SHCreateDirectoryExA(nullptr, path.substr(0, path.rfind('\\')).c_str(), nullptr);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// Wine keeps the read-only attribute in the Unix permissions, which do not hold the tests' root
// user back; the file is made immutable as well, which nobody may write, as Windows enforces the
// attribute.
bool MakeReadOnly(const std::string& path) {
    return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY) &&
           RunUnixCommand("chattr +i '" + UnixPath(path) + "'") == 0;
}

// The immutable flag must go first: while it is set, Linux refuses permission changes, so Wine
// could not clear the attribute.
bool ClearReadOnly(const std::string& path) {
    return RunUnixCommand("chattr -i '" + UnixPath(path) + "'") == 0 &&
           SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Empty when the shell does not know the folder.
std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = "";
    return SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : "";
}

// Pairs each payload name with where the installer puts it. English (American).cache is listed
// twice, because it is also installed as the British cache. Templates and clip library files keep
// their subfolder under Public.
std::vector<std::pair<std::string, std::string>> PlannedTargets(const std::string& dest) {
    std::string data = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella\\";
    std::string spellcheck = data + "Public\\Spellcheck\\";
    std::vector<std::pair<std::string, std::string>> targets = {
        {"cwp.exe", dest + "\\cwp.exe"},
        {"License.txt", dest + "\\License.txt"},
        {"Hyphenation.dat", dest + "\\Hyphenation.dat"},
        {"English (American).cache", spellcheck + "English (British).cache"},
        {"Basic.asn", data + "Public\\Basic.asn"},
    };
    for (const char* name :
         {"English (American).asc", "English (American).cache", "English (British).asc",
          "english.zlx", "us.zlx", "uk.zlx", "userdicen.tlx"})
        targets.push_back({name, spellcheck + name});
    for (const TPayloadFile& file : PayloadFiles())
        if (file.Name.rfind("Templates\\", 0) == 0 || file.Name.rfind("Clip Library\\", 0) == 0)
            targets.push_back({file.Name, data + "Public\\" + file.Name});
    return targets;
}

// Must equal the error dialog's static text byte for byte, CR LF pairs included.
std::string CannotCreateText(const std::string& target) {
    return "Cannot create file \"" + target +
           "\".\r\nAnother application might already be using this file.\r\n\r\nPlease make "
           "sure that the setup of Corvella Word Processor is not blocked by your security "
           "software (firewall/antivirus) in any way.\r\nYou might want to temporarily disable "
           "your security software and try again.";
}

// A printer found by Google Test through argument lookup. Only exactly four bytes of `REG_DWORD`
// are shown as a number.
void PrintTo(const TValue& value, std::ostream* out) {
    if (value.Type == REG_DWORD && value.Data.size() == 4)
        *out << "DWORD " << *reinterpret_cast<const DWORD*>(value.Data.data());
    else
        *out << "type " << value.Type << " \"" << value.Data << "\"";
}

// The terminating NUL is part of the data, as the registry reports it for `REG_SZ`, so the result
// equals what `KeyValues` reads.
TValue Text(const std::string& text) {
    return {REG_SZ, text + '\0'};
}

// The number's bytes in memory order, as the registry stores a DWORD.
TValue Number(DWORD number) {
    return {REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number)};
}

// Enumerates until `RegEnumValueA` fails. That is the end of the values, or a value over 4096
// bytes, which also stops the listing there. The view flag selects the 32- or 64-bit registry
// view. A missing key gives an empty map.
TValues KeyValues(HKEY root, const std::string& key, REGSAM view) {
    TValues values;
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ | view, &k) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // Sizes are reset on each turn because the call overwrites them with the lengths it wrote.
        DWORD nameSize = sizeof name, type, size = 4096;
        std::string data(size, '\0');
        if (RegEnumValueA(k, i, name, &nameSize, nullptr, &type,
                          reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
            break;
        data.resize(size);
        values[std::string(name, nameSize)] = {type, data};
    }
    RegCloseKey(k);
    return values;
}

// Splits on CR LF. A trailing piece without one is marked, so a missing final line end shows in
// comparisons. For example, "a\r\nb" gives "a" and "b (without CR LF)", and empty input gives no
// lines.
std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size())
        lines.push_back(bytes.substr(start) + " (without CR LF)");
    return lines;
}

std::string DataRoot() {
    return ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella";
}

// The lines of cwp-commands.log in the program folder; none when the file is missing.
std::vector<std::string> StandInCommands(const std::string& dest) {
    return CrLfLines(FileBytes(dest + "\\cwp-commands.log"));
}

void PrintTo(const TShortcut& s, std::ostream* out) {
    *out << "{" << s.Target << " | " << s.Folder << " | " << s.Description << " | " << s.Arguments
         << " | " << s.Icon << "}";
}

// Initializes COM for this call and uninitializes it at the end. The path is widened through the
// ANSI code page for `IPersistFile::Load`. `SLGP_RAWPATH` keeps the target unexpanded. The icon
// comes back as "path,index". The result is empty when the link cannot be loaded.
std::optional<TShortcut> ReadShortcut(const std::string& path) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<TShortcut> read;
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    std::wstring wide(path.size() + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
        char target[MAX_PATH] = "", folder[MAX_PATH] = "", description[INFOTIPSIZE] = "",
             arguments[MAX_PATH] = "", icon[MAX_PATH] = "";
        int iconIndex = 0;
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetWorkingDirectory(folder, MAX_PATH);
        link->GetDescription(description, INFOTIPSIZE);
        link->GetArguments(arguments, MAX_PATH);
        link->GetIconLocation(icon, MAX_PATH, &iconIndex);
        read = TShortcut{target, folder, description, arguments,
                         std::string(icon) + "," + std::to_string(iconIndex)};
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return read;
}

// The first entry is the Start menu shortcut, the second the desktop's, for all users or the
// current one.
std::array<std::string, 2> ShortcutPaths(bool allUsers) {
    int programs = allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS;
    int desktop = allUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY;
    return {ShellFolder(programs) + "\\" + kShortcut, ShellFolder(desktop) + "\\" + kShortcut};
}

std::string SetupLogPath() {
    return BuildPath("tests\\e2e\\setup logs\\unattended run.log");
}

std::string SetupLogOption() {
    return "/LOG=\"" + SetupLogPath() + "\"";
}

// Strips the 20-character "date time " prefix that each logged step starts with, checked by its
// separators. Lines without one are marked, so untimed lines stand out.
std::vector<std::string> SetupLogSteps() {
    std::vector<std::string> steps;
    for (const std::string& line : CrLfLines(FileBytes(SetupLogPath()))) {
        // "YYYY-MM-DD HH:MM:SS "
        bool timed = line.size() > 20 && line[4] == '-' && line[7] == '-' && line[10] == ' ' &&
                     line[13] == ':' && line[16] == ':' && line[19] == ' ';
        steps.push_back(timed ? line.substr(20) : line + " (without a time)");
    }
    return steps;
}

// `TStartWait::Nothing`: waiting for input idle would last until the program ended.
std::unique_ptr<TProcess> StartUnattended(const std::string& arguments) {
    // No window comes to wait for.
    return std::make_unique<TProcess>(BuildPath("src\\startup\\setup.exe"),
                                      "/S " + arguments + " " + SetupLogOption(),
                                      std::vector<std::string>{}, TStartWait::Nothing);
}

// `STILL_ACTIVE` when the unattended run has not ended within two minutes.
DWORD RunUnattended(const std::string& arguments) {
    return StartUnattended(arguments)->WaitForExit(120s);
}

std::string Installation::ProgramFolder() {
    return ShellFolder(CSIDL_PROGRAM_FILES) + "\\Corvella";
}

// `except` skips one target, such as an ignored file that keeps its old bytes. `SCOPED_TRACE`
// names the target in every failure. Dates are compared at DOS resolution.
void Installation::ExpectEveryPlannedFile(const std::string& dest, const std::string& except) {
    for (const auto& [name, target] : PlannedTargets(dest)) {
        if (target == except)
            continue;
        SCOPED_TRACE(target);
        const TPayloadFile& entry = PayloadFile(name);
        EXPECT_EQ(FileBytes(target), entry.Data);
        EXPECT_EQ(FileDate(target), DosResolution(entry.Date));
    }
}

// Cleans first, so a run that stopped half-way leaves nothing behind. `CreateDirectoryA` makes
// only the log's last folder, not its parents.
void Installation::SetUp() {
    Wizard::SetUp();
    CleanInstallation();
    CreateDirectoryA(SetupLogPath().substr(0, SetupLogPath().rfind('\\')).c_str(), nullptr);
}

// The base teardown runs before the cleanup.
void Installation::TearDown() {
    Wizard::TearDown();
    CleanInstallation();
}

// Waits up to `WaitFor`'s default for the word processor to close; each poll posts the close
// again. Then it removes the program and data folders, shortcuts for both scopes, the uninstall
// key and the log.
void Installation::CleanInstallation() {
    WaitFor([] { return !WordProcessorRuns(); });
    DeleteAll(ProgramFolder());
    DeleteAll(ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella");
    DeleteAll(ShellFolder(CSIDL_PERSONAL) + "\\Corvella");
    for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                      CSIDL_DESKTOPDIRECTORY})
        DeleteFileA((ShellFolder(csidl) + "\\" + kShortcut).c_str());
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kUninstallKey);
    DeleteFileA(SetupLogPath().c_str());
}

// Gives the extraction two minutes to bring up the page titled `nextTitle`, found among the
// window's static texts.
void Installation::InstallFromReadyPage(const std::string& nextTitle) {
    ASSERT_TRUE(OnPage("Ready to Install"));
    Press("&Next >");
    ASSERT_TRUE(WaitFor([&] { return Contains(StaticTexts(FWindow), nextTitle); }, 120s))
        << "the extraction did not reach " << nextTitle;
}
