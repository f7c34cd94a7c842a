// Starts the reference installer and setup.exe in turns, first once each untimed and then RUNS
// times each, and prints each program's median time from its start to its first visible
// top-level window, the ratio of the two, and the committed private memory of each at its first
// page. A benchmark: it prints, it asserts nothing.
// Usage: setup_startup REFERENCE.EXE SETUP.EXE [RUNS]
#include "ProcessProbe.h"
#include "Timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One start: the milliseconds until the first window showed (negative when none did within
// 30 s) and the committed private bytes once the first page waits for the user.
struct TStart {
    double Window = -1;
    SIZE_T Memory = 0;
};

TStart StartOnce(const std::string& exe) {
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    TStart start;
    const LARGE_INTEGER begin = Now();
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
        return start;
    // Looked for every millisecond: a busy loop would take a core from the program.
    while (!VisibleTopLevelWindow(pi.dwProcessId) && 1000 * Seconds(begin, Now()) < 30000 &&
           WaitForSingleObject(pi.hProcess, 1) == WAIT_TIMEOUT) {
    }
    if (VisibleTopLevelWindow(pi.dwProcessId)) {
        start.Window = 1000 * Seconds(begin, Now());
        WaitForInputIdle(pi.hProcess, 5000);
        Sleep(500);
        start.Memory = CommittedPrivateBytes(pi.hProcess);
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return start;
}

struct TProgram {
    const char* Name;
    std::string Exe;
    std::vector<double> Times, Memory;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: setup_startup REFERENCE.EXE SETUP.EXE [RUNS]\n");
        return 2;
    }
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 11;
    TProgram programs[] = {{"reference installer", argv[1], {}, {}},
                           {"setup.exe", argv[2], {}, {}}};
    for (int run = 0; run <= runs; ++run) {
        for (TProgram& program : programs) {
            TStart start = StartOnce(program.Exe);
            if (start.Window < 0) {
                std::fprintf(stderr, "%s showed no window\n", program.Exe.c_str());
                return 1;
            }
            // The first run of each only brings the files into the caches.
            if (run > 0) {
                program.Times.push_back(start.Window);
                program.Memory.push_back(static_cast<double>(start.Memory));
            }
        }
    }

    const TProgram &reference = programs[0], &setup = programs[1];
    std::printf("start to the first visible window, medians of %d runs in turns (fastest)\n", runs);
    for (const TProgram& program : programs)
        std::printf("  %-20s %7.1f ms (%.1f ms)\n", program.Name, Median(program.Times),
                    *std::min_element(program.Times.begin(), program.Times.end()));
    std::printf("  setup.exe / reference %.2f; figure to reach: at most 1.00\n",
                Median(setup.Times) / Median(reference.Times));
    std::printf("committed private memory at the first page, medians\n");
    for (const TProgram& program : programs)
        std::printf("  %-20s %7.1f MiB\n", program.Name, MiB(Median(program.Memory)));
    std::printf("  figure to reach: at most %.1f MiB (the reference's + 2 MiB)\n",
                MiB(Median(reference.Memory)) + 2);
    return 0;
}
