// Drives the real setup.exe through its windows, as a user would: finds its windows by caption
// and class, presses buttons and keys with posted messages, reads texts, takes screenshots.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// The title of the setup's windows: the wizard's, and the preparation window's before it.
inline const char kCaption[] = "Corvella Word Processor - Setup";
// The wizard's window: the setup's title and a Next button (the preparation window has none).
bool IsWizard(HWND window);

// Runs an action when it goes: undoes what a scenario made, also when it stops half-way.
class TCleanup {
public:
    explicit TCleanup(std::function<void()> action) : FAction(std::move(action)) {}
    TCleanup(const TCleanup&) = delete;
    TCleanup& operator=(const TCleanup&) = delete;
    ~TCleanup() { FAction(); }

private:
    std::function<void()> FAction;
};

// Path of a file of the build tree, from this test program's own location.
std::string BuildPath(const std::string& relative);

// Polls until condition holds or the timeout passes; returns the last result.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// What starting a program waits for: until it is ready for input (a program with windows), or
// nothing (one that shows none, which would be waited for until it ends).
enum class TStartWait { InputIdle, Nothing };

// A program started by the test; ended (if still running) when the object goes.
class TProcess {
public:
    // environment: extra "NAME=value" settings for the program.
    TProcess(const std::string& exe, const std::string& arguments,
             const std::vector<std::string>& environment = {},
             TStartWait wait = TStartWait::InputIdle);
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;
    ~TProcess();

    DWORD Id() const { return FInfo.dwProcessId; }
    HANDLE Handle() const { return FInfo.hProcess; }
    // The exit code once the program has ended within the timeout, else STILL_ACTIVE.
    DWORD WaitForExit(std::chrono::milliseconds timeout = 15s);
    // Top-level visible windows of the program.
    std::vector<HWND> Windows() const;
    // The first visible top-level window of the program with this caption, waiting for it.
    HWND WaitForWindow(const std::string& caption, std::chrono::milliseconds timeout = 20s) const;
    // The wizard, waiting for it: the window of the setup's title with a Next button, which the
    // preparation window shown before it has not.
    HWND WaitForWizard(std::chrono::milliseconds timeout = 20s) const;

private:
    PROCESS_INFORMATION FInfo = {};
};

// The captions (and classes) of every visible top-level window that a program showed while it
// ran, looked for every 2 milliseconds from the start of the watch to the program's end, on a
// thread of its own.
class TWindowWatch {
public:
    explicit TWindowWatch(const TProcess& process);
    TWindowWatch(const TWindowWatch&) = delete;
    TWindowWatch& operator=(const TWindowWatch&) = delete;
    ~TWindowWatch() { Wait(); }
    // Waits for the program's end; the windows seen.
    const std::vector<std::string>& Wait();
    // How often the watch looked; read after Wait.
    int Looks() const { return FLooks; }

private:
    static DWORD WINAPI Watch(LPVOID self);

    const TProcess& FProcess;
    HANDLE FThread = nullptr;
    std::vector<std::string> FSeen;
    int FLooks = 0;
};

std::string WindowText(HWND window);
std::string ClassOf(HWND window);
// Visible descendants of a window, in z-order.
std::vector<HWND> VisibleChildren(HWND parent);
// The first descendant of this class, visible or not; nullptr if none.
HWND FindAnyChild(HWND parent, const std::string& className);
// The visible descendant with this class and caption (any caption when empty); nullptr if none.
HWND FindChild(HWND parent, const std::string& className, const std::string& caption = "");
// A descendant of this class, shown or hidden (a control of another page); nullptr if none.
HWND FindDescendant(HWND parent, const std::string& className);
// Texts of the visible static controls in a window.
std::vector<std::string> StaticTexts(HWND parent);

// Presses a button by posting the click, so that a dialog it opens does not block the test.
void Click(HWND button);
// A key pressed and released in the window that has the keyboard focus in the program.
void PressKey(DWORD threadOf, WORD key);
// Alt and a letter: the access key marked with "&" in a caption.
void PressAccessKey(DWORD threadOf, char letter);
// The control that has the keyboard focus in the program.
HWND FocusOf(DWORD threadOf);
bool IsChecked(HWND checkBox);

// Saves the window's picture, once it has painted, as a BMP file under the e2e screenshots
// folder ("-wow64" is added to the name on 64-bit Windows). In a window that keeps changing (a
// moving bar), a part that settles once painted is waited for instead.
void Screenshot(HWND window, const std::string& name, HWND settled = nullptr);
// The pixels of a rectangle of the screen, row by row from the top; none for an empty one.
std::vector<COLORREF> ScreenPixels(const RECT& r);
// Waits until two pictures of the window taken a little apart are the same: it has painted.
bool WaitUntilPainted(HWND window);

// The rows of another program's list box and the items of its combo box.
std::vector<std::string> ListBoxItems(HWND list);
std::vector<std::string> ComboBoxItems(HWND combo);
// A click of the left mouse button at a point of a window's client area.
void ClickAt(HWND window, int x, int y);
// Replaces the text of another program's edit box.
void SetText(HWND edit, const std::string& text);

// The payload (a compressed archive) that the shipped setup.exe carries as its FILES resource,
// read by the system's loader; empty when it cannot be read.
std::string ShippedPayload();
// A copy of setup.exe, named name in the e2e folder of the build, that carries payload as its
// FILES resource; empty when it cannot be made.
std::string SetupWithPayload(const std::string& name, const std::string& payload);

// Runs a command of the Unix side of Wine (sh -c COMMAND, which holds no double quotation
// marks) and waits for it to end; its exit code, or -1 when it does not start or end in time.
int RunUnixCommand(const std::string& command, std::chrono::milliseconds timeout = 60s);
// The Unix path of a path on drive Z:, where Wine shows the Unix file system, or on drive C:,
// the prefix's own.
std::string UnixPath(const std::string& windowsPath);
// The Unix folder of the Wine prefix the tests run in.
std::string WinePrefix();
// Plugs in a drive of this letter (such as 'e') that shows a Unix folder, and removes it again.
// Wine finds a drive's files through its link in the prefix's dosdevices folder, and the drive
// mask (GetLogicalDrives) through the drive's name in the object namespace, which a plugged
// drive gets from the system's mount manager and which Wine does not make for a new link.
bool PlugDrive(char letter, const std::string& unixFolder);
void UnplugDrive(char letter);

// The bytes free for the user on the volume of a drive root ("S:\\"); -1 when unknown.
int64_t FreeBytes(const std::string& root);

// Registry helpers of the current user.
bool KeyExists(HKEY root, const std::string& key);
bool KeyHasValues(HKEY root, const std::string& key);
void DeleteKeyTree(HKEY root, const std::string& key);
void SetDwordValue(HKEY root, const std::string& key, const std::string& name, DWORD value);
// The text height of the dialog font (8-point "MS Shell Dlg 2") at the given pixels per inch.
int DialogTextHeight(int dpi);
void SetStringValue(HKEY root, const std::string& key, const std::string& name,
                    const std::string& value);
