/*
 * Helpers that let end-to-end tests drive a setup program from outside. They start it with a
 * changed environment, find its windows and controls by class and text, post clicks and keys to
 * them, and capture screen pixels for screenshots and paint checks. Other helpers read list items,
 * rebuild setup.exe with another payload resource, and run Unix commands, map drives and edit the
 * registry under Wine. Most lookups poll through WaitFor every 50 ms until a condition holds or
 * time runs out. Input is posted, so its effects appear only after the target thread handles it,
 * and callers wait on what the screen or controls show. TWindowWatch records the process's windows
 * on its own thread until the process exits; its record is read through Wait, which joins that
 * thread first.
 */
#include "Driver.h"
#include "support/Bitness.h"

#include <shlwapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

// The build folder is everything before the last "\tests\e2e\" in this executable's path. If that
// part is absent, rfind gives npos and substr keeps the whole path.
std::string BuildPath(const std::string& relative) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string self(path, n);
    // This program lives in <build>\tests\e2e.
    std::string build = self.substr(0, self.rfind("\\tests\\e2e\\"));
    return build + "\\" + relative;
}

// After the deadline the condition is checked once more, so one that turns true just as time runs
// out still counts. Callers' conditions may record results as a side effect, and they can run many
// times.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

namespace {

// The comparison covers each setting's name up to and including its '=', case-insensitively. For
// example, "PATH=C:\x" replaces an entry "Path=...".
bool SetsSameName(const std::vector<std::string>& settings, const char* entry) {
    for (const std::string& s : settings) {
        size_t name = s.find('=') + 1;
        if (_strnicmp(s.c_str(), entry, name) == 0)
            return true;
    }
    return false;
}

// This program's environment block with the given settings in place of their namesakes.
std::string EnvironmentWith(const std::vector<std::string>& settings) {
    std::string block;
    char* current = GetEnvironmentStringsA();
    // The block is a run of NUL-terminated strings ending with an empty one, and the loop stops at
    // that empty string.
    for (const char* p = current; *p; p += std::strlen(p) + 1)
        if (!SetsSameName(settings, p))
            block.append(p).push_back('\0');
    FreeEnvironmentStringsA(current);
    for (const std::string& setting : settings)
        block.append(setting).push_back('\0');
    // The final extra NUL ends the block, as CreateProcessA expects for an environment block.
    block.push_back('\0');
    return block;
}

} // namespace

TProcess::TProcess(const std::string& exe, const std::string& arguments,
                   const std::vector<std::string>& environment, TStartWait wait) {
    // The executable is quoted so that a path with spaces stays one argument.
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // The process starts in its executable's own folder.
    std::string folder = exe.substr(0, exe.rfind('\\'));
    std::string block = EnvironmentWith(environment);
    // If the process fails to start, FInfo is zeroed. The destructor then does nothing, and
    // WaitForExit reports STILL_ACTIVE.
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, block.data(),
                        folder.c_str(), &si, &FInfo))
        FInfo = {};
    else if (wait == TStartWait::InputIdle)
        WaitForInputIdle(FInfo.hProcess, 10000);
}

TProcess::~TProcess() {
    if (!FInfo.hProcess)
        return;
    // A process that is still running is ended with code 255. The destructor then waits up to 5 s
    // for it to go before closing the handles.
    if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(FInfo.hProcess, 255);
        WaitForSingleObject(FInfo.hProcess, 5000);
    }
    CloseHandle(FInfo.hThread);
    CloseHandle(FInfo.hProcess);
}

DWORD TProcess::WaitForExit(std::chrono::milliseconds timeout) {
    // STILL_ACTIVE is also the answer when the process never started or the timeout passed.
    if (!FInfo.hProcess ||
        WaitForSingleObject(FInfo.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(FInfo.hProcess, &code);
    return code;
}

namespace {

// The process id to match and the visible top-level windows found so far, passed to EnumWindows
// through its LPARAM.
struct TWindowSearch {
    DWORD ProcessId;
    std::vector<HWND> Found;
};

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM search) {
    auto* s = reinterpret_cast<TWindowSearch*>(search);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == s->ProcessId && IsWindowVisible(window))
        s->Found.push_back(window);
    // Returning TRUE keeps the enumeration going.
    return TRUE;
}

BOOL CALLBACK CollectVisibleChild(HWND window, LPARAM found) {
    if (IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

} // namespace

// Only visible top-level windows of this process, in EnumWindows order.
std::vector<HWND> TProcess::Windows() const {
    TWindowSearch search = {FInfo.dwProcessId, {}};
    EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND TProcess::WaitForWindow(const std::string& caption, std::chrono::milliseconds timeout) const {
    HWND found = nullptr;
    WaitFor(
        [&] {
            // When several windows match, the last one in the enumeration wins. The method returns
            // nullptr if the timeout passes.
            for (HWND w : Windows())
                if (WindowText(w) == caption)
                    found = w;
            return found != nullptr;
        },
        timeout);
    return found;
}

// A window with the wizard's caption counts only when it also has a visible "&Next >" button. This
// sets the wizard apart from other windows with the same caption.
bool IsWizard(HWND window) {
    return WindowText(window) == kCaption && FindChild(window, "Button", "&Next >");
}

HWND TProcess::WaitForWizard(std::chrono::milliseconds timeout) const {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND w : Windows())
                if (IsWizard(w))
                    found = w;
            return found != nullptr;
        },
        timeout);
    return found;
}

TWindowWatch::TWindowWatch(const TProcess& process) : FProcess(process) {
    // The thread starts at once and writes FSeen and FLooks without locking. Read them only after
    // Wait has joined the thread.
    FThread = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

// Later calls find FThread null and return the same record without waiting.
const std::vector<std::string>& TWindowWatch::Wait() {
    if (FThread) {
        WaitForSingleObject(FThread, INFINITE);
        CloseHandle(FThread);
        FThread = nullptr;
    }
    return FSeen;
}

DWORD WINAPI TWindowWatch::Watch(LPVOID self) {
    auto* watch = static_cast<TWindowWatch*>(self);
    // The loop is do-while, so the windows are looked at at least once even if the process has
    // already exited. Each pass appends every visible window again, so FSeen lists a window once
    // per look, with a wait of about 2 ms between looks.
    do {
        for (HWND window : watch->FProcess.Windows())
            watch->FSeen.push_back("\"" + WindowText(window) + "\" (" + ClassOf(window) + ")");
        ++watch->FLooks;
    } while (WaitForSingleObject(watch->FProcess.Handle(), 2) == WAIT_TIMEOUT);
    return 0;
}

std::string WindowText(HWND window) {
    char text[4096];
    // WM_GETTEXT reads other programs' controls too.
    LRESULT n = SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return std::string(text, static_cast<size_t>(n));
}

std::string ClassOf(HWND window) {
    char name[256];
    int n = GetClassNameA(window, name, sizeof name);
    return std::string(name, static_cast<size_t>(n));
}

std::vector<HWND> VisibleChildren(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, CollectVisibleChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

namespace {

// Unlike CollectVisibleChild, this one collects hidden windows as well.
BOOL CALLBACK CollectChild(HWND window, LPARAM found) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

} // namespace

// EnumChildWindows walks all descendants, hidden ones included. The class name is compared
// case-insensitively.
HWND FindAnyChild(HWND parent, const std::string& className) {
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND w : children)
        if (_stricmp(ClassOf(w).c_str(), className.c_str()) == 0)
            return w;
    return nullptr;
}

// Only visible descendants are searched. An empty caption matches any text.
HWND FindChild(HWND parent, const std::string& className, const std::string& caption) {
    for (HWND w : VisibleChildren(parent))
        if (_stricmp(ClassOf(w).c_str(), className.c_str()) == 0 &&
            (caption.empty() || WindowText(w) == caption))
            return w;
    return nullptr;
}

HWND FindDescendant(HWND parent, const std::string& className) {
    // The search is depth-first through the GetWindow chain, hidden windows included, and each
    // child is checked before its own children.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_stricmp(ClassOf(child).c_str(), className.c_str()) == 0)
            return child;
        if (HWND found = FindDescendant(child, className))
            return found;
    }
    return nullptr;
}

std::vector<std::string> StaticTexts(HWND parent) {
    // The texts come in EnumChildWindows order. Callers such as LabelAfter in the component test
    // rely on that order to take the label after a heading.
    std::vector<std::string> texts;
    for (HWND w : VisibleChildren(parent))
        if (_stricmp(ClassOf(w).c_str(), "Static") == 0)
            texts.push_back(WindowText(w));
    return texts;
}

void Click(HWND button) {
    // The click is posted, so this returns before the button has handled it.
    PostMessageA(button, BM_CLICK, 0, 0);
}

HWND FocusOf(DWORD threadOf) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(threadOf, &info);
    // When no control has focus, the active window is used instead.
    return info.hwndFocus ? info.hwndFocus : info.hwndActive;
}

void PressKey(DWORD threadOf, WORD key) {
    HWND target = FocusOf(threadOf);
    PostMessageA(target, WM_KEYDOWN, key, 1);
    // In this lParam, bits 30 and 31 mark a key that was down and is being released, and the low
    // word is a repeat count of 1.
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

void PressAccessKey(DWORD threadOf, char letter) {
    // Bit 29 is the context code for Alt held down, which an access key sent as WM_SYSCHAR needs.
    constexpr LPARAM kAltDown = 1 << 29;
    PostMessageA(FocusOf(threadOf), WM_SYSCHAR, static_cast<WPARAM>(letter), kAltDown | 1);
}

bool IsChecked(HWND checkBox) {
    return SendMessageA(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Screenshot(HWND window, const std::string& name, HWND settled) {
    // settled lets a caller wait for another window to stop changing before the capture.
    WaitUntilPainted(settled ? settled : window);
    RECT r;
    if (!GetWindowRect(window, &r))
        return; // gone
    std::vector<COLORREF> pixels = ScreenPixels(r);
    // A 32-bit BMP whose rows run from the top: blue, green, red and a spare byte per pixel.
    BITMAPINFOHEADER header = {
        sizeof header, r.right - r.left, -(r.bottom - r.top), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bgrx;
    for (COLORREF c : pixels)
        bgrx.insert(bgrx.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    // 0x4D42 is the "BM" signature. The pixels start after the two headers, at 14 + 40 = 54 bytes.
    // For example, a 100 by 50 window gives 20000 bytes of pixels and a file size of 20054.
    BITMAPFILEHEADER head = {0x4D42, 0, 0, 0, sizeof head + sizeof header};
    head.bfSize = head.bfOffBits + static_cast<DWORD>(bgrx.size());
    std::string folder = BuildPath("tests\\e2e\\screenshots");
    CreateDirectoryA(folder.c_str(), nullptr);
    // The "-wow64" suffix keeps shots taken on 64-bit Windows apart from others.
    std::string file = folder + "\\" + name + (RunsOn64BitWindows() ? "-wow64" : "") + ".bmp";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(&head, sizeof head, 1, f);
        std::fwrite(&header, sizeof header, 1, f);
        std::fwrite(bgrx.data(), bgrx.size(), 1, f);
        std::fclose(f);
    }
}

// The area is copied from the screen into a top-down 32-bit DIB section, so pixel i lies at row i
// / width and column i % width. The result is empty when the rectangle is empty or the DIB cannot
// be made.
std::vector<COLORREF> ScreenPixels(const RECT& r) {
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = width > 0 && height > 0
                         ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                         : nullptr;
    if (!bits) {
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return {};
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    std::vector<COLORREF> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    const auto* bgrx = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = RGB(bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// A window counts as painted once two captures 300 ms apart are equal, so each try takes at least
// 300 ms. A window that is gone keeps failing until WaitFor's timeout passes.
bool WaitUntilPainted(HWND window) {
    return WaitFor([&] {
        RECT r;
        if (!GetWindowRect(window, &r))
            return false; // gone
        std::vector<COLORREF> before = ScreenPixels(r);
        std::this_thread::sleep_for(300ms);
        return ScreenPixels(r) == before;
    });
}

namespace {

// Asked across programs, Wine answers with wide characters even in ANSI, so they are asked
// for in wide characters.
std::vector<std::string> Items(HWND control, UINT count, UINT length, UINT text) {
    std::vector<std::string> items;
    auto n = static_cast<int>(SendMessageW(control, count, 0, 0));
    for (int i = 0; i < n; ++i) {
        // The length excludes the terminator, hence the + 1. An error answer of LB_ERR or CB_ERR
        // leaves a one-character buffer.
        LRESULT size = SendMessageW(control, length, static_cast<WPARAM>(i), 0);
        std::wstring item(size > 0 ? static_cast<size_t>(size) + 1 : 1, L'\0');
        SendMessageW(control, text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        char narrow[MAX_PATH * 2] = {};
        WideCharToMultiByte(CP_ACP, 0, item.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        items.push_back(narrow);
    }
    return items;
}

} // namespace

std::vector<std::string> ListBoxItems(HWND list) {
    return Items(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

std::vector<std::string> ComboBoxItems(HWND combo) {
    return Items(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

void ClickAt(HWND window, int x, int y) {
    // x and y are client coordinates of window. A button-down and button-up pair is posted.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void SetText(HWND edit, const std::string& text) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string ShippedPayload() {
    // setup.exe is loaded as a data file, and the resource of name and type FILES is copied out.
    // The result is empty if the file or the resource is missing.
    HMODULE setup = LoadLibraryExA(BuildPath("src\\startup\\setup.exe").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE);
    if (!setup)
        return "";
    std::string payload;
    if (HRSRC info = FindResourceA(setup, "FILES", "FILES"))
        if (HGLOBAL data = LoadResource(setup, info))
            payload.assign(static_cast<const char*>(LockResource(data)),
                           SizeofResource(setup, info));
    FreeLibrary(setup);
    return payload;
}

std::string SetupWithPayload(const std::string& name, const std::string& payload) {
    // The copy lives beside the tests under the given name. FALSE in BeginUpdateResourceA keeps
    // its other resources. An empty result means the copy or the commit failed.
    std::string exe = BuildPath("tests\\e2e\\" + name + ".exe");
    if (!CopyFileA(BuildPath("src\\startup\\setup.exe").c_str(), exe.c_str(), FALSE))
        return "";
    HANDLE update = BeginUpdateResourceA(exe.c_str(), FALSE);
    UpdateResourceA(update, "FILES", "FILES", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                    const_cast<char*>(payload.data()), static_cast<DWORD>(payload.size()));
    return EndUpdateResourceA(update, FALSE) ? exe : "";
}

int RunUnixCommand(const std::string& command, std::chrono::milliseconds timeout) {
    // Wine starts a Unix program given by its Unix path, splitting the command line as
    // Windows does: inside the quotes a backslash is itself unless a quotation mark follows.
    // It neither waits for a Unix program nor passes on its exit code, so the shell writes the
    // code to a file when the command has ended.
    if (command.find('"') != std::string::npos)
        return -1;
    // In the temporary folder of the prefix, which the benchmarks that share this driver have too.
    char temp[MAX_PATH];
    // The temporary folder of the Wine prefix is used for the status file.
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    const std::string status = std::string(temp, length) + "corvella-unix-status.txt";
    const std::string written = UnixPath(status);
    // Any status left by an earlier run is removed first, so it is not read as this command's
    // code.
    DeleteFileA(status.c_str());
    // The exit code is written to a ".new" file and then renamed into place, so the poll never
    // reads a half-written number. For example, the command "true" leaves "0" in the file.
    std::string line = "/bin/sh -c \"(" + command + "); echo $? > '" + written + ".new'; mv '" +
                       written + ".new' '" + written + "'\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return -1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // The code stays -1 when the timeout passes or the file holds no number.
    int code = -1;
    WaitFor(
        [&] {
            FILE* f = std::fopen(status.c_str(), "r");
            if (!f)
                return false;
            if (std::fscanf(f, "%d", &code) != 1)
                code = -1;
            std::fclose(f);
            return true;
        },
        timeout);
    DeleteFileA(status.c_str());
    return code;
}

// "C:\x\y" becomes the prefix + "/drive_c/x/y", and "Z:\tmp\a" becomes "/tmp/a". Other paths only
// have their backslashes turned into slashes, and their drive letter stays.
std::string UnixPath(const std::string& windowsPath) {
    bool onC = _strnicmp(windowsPath.c_str(), "C:", 2) == 0;
    std::string path = windowsPath.substr(onC || windowsPath.rfind("Z:", 0) == 0 ? 2 : 0);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return onC ? WinePrefix() + "/drive_c" + path : path;
}

std::string WinePrefix() {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("WINEPREFIX", path, MAX_PATH);
    // The result is empty when WINEPREFIX is unset or does not fit in MAX_PATH.
    return n > 0 && n < MAX_PATH ? std::string(path, n) : "";
}

namespace {

std::string DriveLink(char letter) {
    return WinePrefix() + "/dosdevices/" + letter + ":";
}

} // namespace

bool PlugDrive(char letter, const std::string& unixFolder) {
    // Clearing bit 0x20 upper-cases an ASCII letter, so 's' becomes "S:".
    std::string drive = {static_cast<char>(letter & ~0x20), ':'};
    std::string target = "Z:" + unixFolder;
    for (char& c : target)
        if (c == '/')
            c = '\\';
    // The drive needs both the dosdevices symlink and a DOS device that maps the letter to the Z:
    // form of the folder. DefineDosDeviceA runs only if the link command exits with 0, and true
    // needs both to succeed.
    return RunUnixCommand("ln -s '" + unixFolder + "' '" + DriveLink(letter) + "'") == 0 &&
           DefineDosDeviceA(0, drive.c_str(), target.c_str());
}

// The mapping is undone first and the link removed second, and the results of both are ignored.
void UnplugDrive(char letter) {
    std::string drive = {static_cast<char>(letter & ~0x20), ':'};
    DefineDosDeviceA(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
    RunUnixCommand("rm -f '" + DriveLink(letter) + "'");
}

// The result is the bytes available to the caller, which can be fewer than the total free bytes,
// or -1 if the query fails.
int64_t FreeBytes(const std::string& root) {
    ULARGE_INTEGER available, total;
    return GetDiskFreeSpaceExA(root.c_str(), &available, &total, nullptr)
               ? static_cast<int64_t>(available.QuadPart)
               : -1;
}

bool KeyExists(HKEY root, const std::string& key) {
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

bool KeyHasValues(HKEY root, const std::string& key) {
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    DWORD values = 0;
    RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(k);
    // Only values are counted, not subkeys. A key that is missing gives false.
    return values > 0;
}

void DeleteKeyTree(HKEY root, const std::string& key) {
    // SHDeleteKeyA removes the key together with all its subkeys.
    SHDeleteKeyA(root, key.c_str());
}

void SetStringValue(HKEY root, const std::string& key, const std::string& name,
                    const std::string& value) {
    HKEY k;
    // RegCreateKeyExA creates any missing keys on the path. If the key can't be opened, the value
    // is not written and nothing is reported.
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
}

void SetDwordValue(HKEY root, const std::string& key, const std::string& name, DWORD value) {
    HKEY k;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
    RegCloseKey(k);
}

int DialogTextHeight(int dpi) {
    HDC dc = GetDC(nullptr);
    // A negative height asks for that character height in pixels. At 96 dpi, MulDiv(8, 96, 72)
    // rounds 10.67 to 11. tmHeight then gives the full cell height of the font.
    HFONT font = CreateFontA(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, "MS Shell Dlg 2");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight;
}
