// Installs products with their setups, driven through the wizard's pages, and prints a row for
// each: the time from the setup's start to the wizard, its committed private memory at the
// welcome page and at its peak during the extraction, and the time from Next on the ready page to
// the association page, in seconds and MB/s, beside the time xcopy takes for the product's tree
// in the same Wine prefix. A benchmark: it prints, it asserts nothing. The prefix should hold no
// earlier installation (the scripts that run it see to that).
// Usage: setup_install RUNS SETUP.EXE PRODUCT_FOLDER [SETUP.EXE PRODUCT_FOLDER ...]
#include "ProcessProbe.h"
#include "Timing.h"
#include "e2e/Driver.h"
#include "utils/Handles.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

const char kCopyFolder[] = "C:\\xcopy-bench";

// The path with backslashes only.
std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// The static control that shows this text, found among the window's visible children.
HWND StaticShowing(HWND window, const std::string& text) {
    for (HWND w : VisibleChildren(window))
        if (ClassOf(w) == "Static" && WindowText(w) == text)
            return w;
    return nullptr;
}

struct TTreeSize {
    int Files = 0;
    double Bytes = 0;
};

double SizeOf(const WIN32_FIND_DATAA& found) {
    return static_cast<double>(found.nFileSizeLow) +
           static_cast<double>(found.nFileSizeHigh) * 4294967296.0;
}

double FileSize(const std::string& path) {
    WIN32_FIND_DATAA found;
    TFindHandle search(FindFirstFileA(path.c_str(), &found));
    return search.Valid() ? SizeOf(found) : 0;
}

TTreeSize SizeOfTree(const std::string& folder) {
    TTreeSize size;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return size;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            TTreeSize inner = SizeOfTree(folder + "\\" + name);
            size.Files += inner.Files;
            size.Bytes += inner.Bytes;
        } else {
            ++size.Files;
            size.Bytes += SizeOf(found);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return size;
}

// The wizard, once it shows, looked for every millisecond: the driver's own wait looks only every
// 50 ms, too seldom to time the start.
HWND WaitForWizard(const TProcess& process, LARGE_INTEGER start) {
    for (;;) {
        for (HWND w : process.Windows())
            if (IsWizard(w))
                return w;
        if (Seconds(start, Now()) > 120 || WaitForSingleObject(process.Handle(), 1) != WAIT_TIMEOUT)
            return nullptr;
    }
}

// The peak of a process's committed private memory, looked at without pause on a thread of its
// own while the object lives: the wizard's window may be slow to answer, and the extraction of
// a small product lasts only a few walks of the process's regions.
class TMemoryWatch {
public:
    explicit TMemoryWatch(HANDLE process)
        : FProcess(process), FThread(CreateThread(nullptr, 0, Watch, this, 0, nullptr)) {}
    TMemoryWatch(const TMemoryWatch&) = delete;
    TMemoryWatch& operator=(const TMemoryWatch&) = delete;
    ~TMemoryWatch() { Stop(); }
    // Stops looking; the peak seen.
    SIZE_T Stop() {
        if (FThread) {
            FStop = true;
            WaitForSingleObject(FThread, INFINITE);
            CloseHandle(FThread);
            FThread = nullptr;
        }
        return FPeak;
    }

private:
    static DWORD WINAPI Watch(LPVOID self) {
        auto* watch = static_cast<TMemoryWatch*>(self);
        while (!watch->FStop)
            watch->FPeak = std::max(watch->FPeak, CommittedPrivateBytes(watch->FProcess));
        return 0;
    }

    HANDLE FProcess;
    std::atomic<bool> FStop{false};
    SIZE_T FPeak = 0;
    HANDLE FThread;
};

// A named pipe in place of a file the setup writes, which takes the file's bytes only as they
// are read: the setup's extraction waits inside its write, with everything it holds for it, for
// as long as the reader wishes. A small product's extraction is otherwise over in less time than
// one walk of the process's regions takes under Wine, and its peak would never be seen.
class THeldFile {
public:
    THeldFile(const std::string& path, double size) : FPath(path), FSize(size) {
        CreateDirectoryA(path.substr(0, path.rfind('\\')).c_str(), nullptr);
        FMade = RunUnixCommand("mkfifo '" + UnixPath(path) + "'") == 0;
    }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    ~THeldFile() { RunUnixCommand("rm -f '" + UnixPath(FPath) + "'"); }
    // Waits for the first byte the setup writes, calls whileHeld, then takes the rest of the
    // file. Opened for writing too: opened for reading alone, Wine would wait for a writer.
    bool Hold(const std::function<void()>& whileHeld) const {
        TFileHandle pipe(CreateFileA(FPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        char buffer[65536];
        DWORD read = 0;
        if (!FMade || !pipe.Valid() || !ReadFile(pipe.Get(), buffer, 1, &read, nullptr))
            return false;
        whileHeld();
        for (double received = read; received < FSize; received += read)
            if (!ReadFile(pipe.Get(), buffer, sizeof buffer, &read, nullptr) || read == 0)
                return false;
        return true;
    }

private:
    std::string FPath;
    double FSize;
    bool FMade = false;
};

// One installation, in seconds from the start: until the wizard showed, and from Next on the
// ready page until the association page showed; or, when a file is held, the committed private
// memory at the welcome page and at its peak up to the association page, looked at also while
// the file is held. Negative times when it did not get there.
struct TInstallation {
    double Wizard = -1, Extraction = -1;
    SIZE_T Welcome = 0, Peak = 0;
};

TInstallation Install(const std::string& setup, const THeldFile* held) {
    TInstallation result;
    const LARGE_INTEGER start = Now();
    TProcess process(setup, "", {}, TStartWait::Nothing);
    HWND wizard = WaitForWizard(process, start);
    if (!wizard)
        return result;
    result.Wizard = Seconds(start, Now());
    if (held) {
        WaitForInputIdle(process.Handle(), 5000);
        Sleep(500);
        result.Welcome = CommittedPrivateBytes(process.Handle());
    }
    for (const char* page : {"Welcome to the Corvella Word Processor Setup", "License Agreement",
                             "Choose Destination Folder", "Select Components"}) {
        if (!WaitFor([&] { return StaticShowing(wizard, page) != nullptr; }))
            return result;
        Click(FindChild(wizard, "Button", "&Next >"));
    }
    HWND title = nullptr;
    if (!WaitFor([&] { return (title = StaticShowing(wizard, "Ready to Install")) != nullptr; }))
        return result;
    std::optional<TMemoryWatch> memory;
    if (held)
        memory.emplace(process.Handle());
    const LARGE_INTEGER next = Now();
    Click(FindChild(wizard, "Button", "&Next >"));
    SIZE_T whileHeld = 0;
    if (held && !held->Hold([&] { whileHeld = CommittedPrivateBytes(process.Handle()); }))
        return result;
    // The title band is looked at every millisecond.
    while (WindowText(title) != "Associate With Document Types") {
        if (Seconds(next, Now()) > 600)
            return result;
        Sleep(1);
    }
    result.Extraction = Seconds(next, Now());
    if (memory)
        result.Peak = std::max(memory->Stop(), whileHeld);
    return result;
}

// Seconds that xcopy takes to copy the folder's tree into the prefix's drive C.
double TimeXcopy(const std::string& folder) {
    std::string commandLine = "xcopy.exe \"" + folder + "\" \"" + kCopyFolder + "\\\" /E /I /Q /Y";
    // Its "N file(s) copied" would break the table.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE nul =
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER start = Now();
    const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &si, &pi);
    CloseHandle(nul);
    if (!started)
        return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    LARGE_INTEGER end = Now();
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code == 0 ? Seconds(start, end) : -1;
}

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = "";
    return SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : "";
}

// Deletes a folder with everything in it.
void Remove(const std::string& folder) {
    std::string from = folder + '\0'; // a list of paths, ended by an empty one
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&operation);
}

// The medians of runs installations of a product and as many copies of its tree, or false when
// one of them did not complete.
struct TRow {
    TTreeSize Product;
    double Wizard, Welcome, Peak, Extraction, Xcopy;
};

// The memory is watched in an installation of its own, since looking at it takes time and its
// large file, Hyphenation.dat in every product measured, is held there; the times are the
// medians of runs more.
bool Measure(const std::string& setup, const std::string& product, int runs, TRow& row) {
    const std::string dest = ShellFolder(CSIDL_PROGRAM_FILES) + "\\Corvella";
    const std::string data = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella";
    row.Product = SizeOfTree(product);
    std::vector<double> wizard, extraction, xcopy;
    for (int run = 0; run <= runs; ++run) {
        Remove(dest);
        Remove(data);
        std::optional<THeldFile> held;
        if (run == 0)
            held.emplace(dest + "\\Hyphenation.dat", FileSize(product + "\\Hyphenation.dat"));
        const TInstallation installation = Install(setup, held ? &*held : nullptr);
        if (installation.Extraction < 0) {
            std::fprintf(stderr, "%s did not reach the association page\n", setup.c_str());
            return false;
        }
        if (run == 0) {
            row.Welcome = MiB(double(installation.Welcome));
            row.Peak = MiB(double(installation.Peak));
            continue;
        }
        wizard.push_back(installation.Wizard);
        extraction.push_back(installation.Extraction);

        Remove(kCopyFolder);
        const double copy = TimeXcopy(product);
        const TTreeSize copied = SizeOfTree(kCopyFolder);
        if (copy < 0 || copied.Files != row.Product.Files) {
            std::fprintf(stderr, "xcopy copied %d of %d files\n", copied.Files, row.Product.Files);
            return false;
        }
        xcopy.push_back(copy);
    }
    Remove(dest);
    Remove(data);
    Remove(kCopyFolder);
    row.Wizard = Median(wizard);
    row.Extraction = Median(extraction);
    row.Xcopy = Median(xcopy);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(
            stderr,
            "usage: setup_install RUNS SETUP.EXE PRODUCT_FOLDER [SETUP.EXE PRODUCT_FOLDER ...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::printf("\nmedians of %d runs; committed private memory, watched in a run of its own\n",
                runs);
    std::printf("%10s %6s | %9s %9s %9s | %9s %8s | %9s %13s\n", "product", "files", "to wizard",
                "welcome", "peak", "install", "", "xcopy", "install/xcopy");
    for (int i = 2; i < argc; i += 2) {
        TRow row;
        if (!Measure(WindowsPath(argv[i]), WindowsPath(argv[i + 1]), runs, row))
            return 1;
        std::printf("%6.0f MiB %6d | %7.3f s %5.1f MiB %5.1f MiB | %7.3f s %3.0f MB/s | %7.3f s "
                    "%13.2f\n",
                    MiB(row.Product.Bytes), row.Product.Files, row.Wizard, row.Welcome, row.Peak,
                    row.Extraction, row.Product.Bytes / 1e6 / row.Extraction, row.Xcopy,
                    row.Extraction / row.Xcopy);
    }
    std::printf("figures to reach: memory the same within 1 MiB for every product; install at most "
                "0.60 of xcopy\n");
    return 0;
}
