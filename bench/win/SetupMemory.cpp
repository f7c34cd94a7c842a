// Starts setup.exe, waits for its welcome page and prints its memory beside the payload's
// compressed and inflated sizes. A benchmark: it prints, it asserts nothing.
// Usage: setup_memory SETUP.EXE COMPRESSED_BYTES INFLATED_BYTES
#include "ProcessProbe.h"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: setup_memory SETUP.EXE COMPRESSED_BYTES INFLATED_BYTES\n");
        return 2;
    }
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi)) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }
    bool found = false;
    // Up to 300 waits of 100 ms, about 30 s, for any visible top-level window; the memory is read
    // whether or not one showed, and the report then says the page was not reached.
    for (int i = 0; i < 300 && !found; ++i) {
        Sleep(100);
        found = VisibleTopLevelWindow(pi.dwProcessId) != nullptr;
    }
    // A further second lets the page finish starting before its memory is read.
    Sleep(1000);
    const SIZE_T committed = CommittedPrivateBytes(pi.hProcess);
    // The extended counters are passed as the base type, with their own size in cb;
    // PeakPagefileUsage is what gets printed as the peak private bytes.
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                         sizeof memory);
    TerminateProcess(pi.hProcess, 0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    // Both sizes are given in bytes; for example, 10 MiB compressed and 30 MiB inflated make 40
    // MiB, and the figure to reach is then 48 MiB.
    double payload = MiB(std::strtod(argv[2], nullptr)) + MiB(std::strtod(argv[3], nullptr));
    std::printf("welcome page %s\n", found ? "reached" : "NOT reached");
    std::printf("committed private   %8.1f MiB\n", MiB(static_cast<double>(committed)));
    std::printf("peak private bytes  %8.1f MiB\n",
                MiB(static_cast<double>(memory.PeakPagefileUsage)));
    std::printf("peak working set    %8.1f MiB (Wine's own libraries included)\n",
                MiB(static_cast<double>(memory.PeakWorkingSetSize)));
    std::printf("payload compressed + inflated %8.1f MiB; figure to reach: %.1f MiB\n", payload,
                payload + 8);
    return 0;
}
