// Installs the sample product with setup.exe, driven through its pages, and prints the time from
// Next on the ready page to the association page beside the time xcopy takes for the same
// product tree in the same Wine prefix, and the peak private memory of setup.exe during the
// extraction beside the inflated payload's size. A benchmark: it prints, it asserts nothing.
// The prefix should hold no earlier installation (bench/setup-install.sh sees to it).
// Usage: setup_install SETUP.EXE PRODUCT_FOLDER INFLATED_BYTES
#include "e2e/Driver.h"

#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kCopyFolder[] = "C:\\xcopy-bench";

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

double MiB(double bytes) {
    return bytes / (1 << 20);
}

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
            size.Bytes += static_cast<double>(found.nFileSizeLow) +
                          static_cast<double>(found.nFileSizeHigh) * 4294967296.0;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return size;
}

// What one installation took, in seconds from Next on the ready page: until the first file
// (the program) appeared, the last one (the sound scheme) appeared, and the association page
// showed; and the peak private bytes of setup.exe by then.
struct TInstallation {
    double FirstFile = -1, LastFile = -1, AssociationPage = -1;
    SIZE_T PeakPrivate = 0;
};

TInstallation TimeInstallation(const std::string& setup, const std::string& firstFile,
                               const std::string& lastFile) {
    TInstallation times;
    TProcess process(setup, "");
    HWND wizard = process.WaitForWizard(60s);
    if (!wizard)
        return times;
    for (const char* page : {"Welcome to the Corvella Word Processor Setup", "License Agreement",
                             "Choose Destination Folder", "Select Components"}) {
        if (!WaitFor([&] { return StaticShowing(wizard, page) != nullptr; }))
            return times;
        Click(FindChild(wizard, "Button", "&Next >"));
    }
    HWND title = nullptr;
    if (!WaitFor([&] { return (title = StaticShowing(wizard, "Ready to Install")) != nullptr; }))
        return times;
    HWND next = FindChild(wizard, "Button", "&Next >");
    LARGE_INTEGER start = Now();
    Click(next);
    // The files and the title band are looked at every millisecond.
    while (WindowText(title) != "Associate With Document Types") {
        double now = Seconds(start, Now());
        if (now > 120)
            return times;
        if (times.FirstFile < 0 && GetFileAttributesA(firstFile.c_str()) != INVALID_FILE_ATTRIBUTES)
            times.FirstFile = now;
        if (times.LastFile < 0 && GetFileAttributesA(lastFile.c_str()) != INVALID_FILE_ATTRIBUTES)
            times.LastFile = now;
        Sleep(1);
    }
    times.AssociationPage = Seconds(start, Now());
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process.Handle(), &memory, sizeof memory);
    times.PeakPrivate = memory.PeakPagefileUsage;
    return times;
}

// Seconds that xcopy takes to copy the folder's tree into the prefix's drive C.
double TimeXcopy(const std::string& folder) {
    std::string commandLine = "xcopy.exe \"" + folder + "\" \"" + kCopyFolder + "\\\" /E /I /Q /Y";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER start = Now();
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi))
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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: setup_install SETUP.EXE PRODUCT_FOLDER INFLATED_BYTES\n");
        return 2;
    }
    const std::string setupExe = WindowsPath(argv[1]), productFolder = WindowsPath(argv[2]);
    const std::string dest = ShellFolder(CSIDL_PROGRAM_FILES) + "\\Corvella";
    const std::string data = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Corvella";
    const TTreeSize product = SizeOfTree(productFolder);
    constexpr int kRuns = 5;
    std::vector<double> firstFile, lastFile, page, xcopy;
    SIZE_T peakPrivate = 0;
    for (int run = 0; run < kRuns; ++run) {
        Remove(dest);
        Remove(data);
        TInstallation times =
            TimeInstallation(setupExe, dest + "\\cwp.exe", data + "\\Public\\Basic.asn");
        if (times.AssociationPage < 0 || times.FirstFile < 0 || times.LastFile < 0) {
            std::fprintf(stderr, "the installation did not reach the association page\n");
            return 1;
        }
        firstFile.push_back(times.FirstFile);
        lastFile.push_back(times.LastFile);
        page.push_back(times.AssociationPage);
        peakPrivate = std::max(peakPrivate, times.PeakPrivate);

        Remove(kCopyFolder);
        double copy = TimeXcopy(productFolder);
        const TTreeSize copied = SizeOfTree(kCopyFolder);
        if (copy < 0 || copied.Files != product.Files) {
            std::fprintf(stderr, "xcopy copied %d of %d files\n", copied.Files, product.Files);
            return 1;
        }
        xcopy.push_back(copy);
    }
    Remove(dest);
    Remove(data);
    Remove(kCopyFolder);

    const double setup = Median(page), copy = Median(xcopy);
    std::printf("\nsample product: %d files, %.1f MiB; medians of %d runs (fastest)\n",
                product.Files, MiB(product.Bytes), kRuns);
    std::printf("setup.exe, Next on the ready page to the association page  %6.3f s (%.3f s)\n",
                setup, *std::min_element(page.begin(), page.end()));
    std::printf("  the first file written after                             %6.3f s\n",
                Median(firstFile));
    std::printf("  the last file begun after                                %6.3f s\n",
                Median(lastFile));
    std::printf("xcopy of the product tree                                  %6.3f s (%.3f s)\n",
                copy, *std::min_element(xcopy.begin(), xcopy.end()));
    std::printf("setup / xcopy %.2f; figure to reach: at most 0.60 (%.3f s)\n", setup / copy,
                0.6 * copy);
    std::printf("peak private bytes of setup.exe up to the association page %6.1f MiB\n",
                MiB(static_cast<double>(peakPrivate)));
    std::printf("inflated payload                                           %6.1f MiB\n",
                MiB(std::strtod(argv[3], nullptr)));
    return 0;
}
