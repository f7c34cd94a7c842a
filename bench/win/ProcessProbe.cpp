/*
 * Looks at another process from outside, with no state kept between calls: its first visible
 * top-level window is found by enumerating every top-level window with a callback that stops at
 * the first match, its private memory by walking its address space region by region with
 * VirtualQueryEx, and times come from the performance counter.
 */
#include "ProcessProbe.h"

#include <cstdint>

namespace {

struct TSearch {
    DWORD ProcessId;
    HWND Found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM search) {
    auto* s = reinterpret_cast<TSearch*>(search);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == s->ProcessId && IsWindowVisible(window))
        s->Found = window;
    // Returning FALSE once a window is found stops EnumWindows, so the first match in enumeration
    // order is kept.
    return s->Found == nullptr;
}

} // namespace

HWND VisibleTopLevelWindow(DWORD processId) {
    TSearch search = {processId, nullptr};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

SIZE_T CommittedPrivateBytes(HANDLE process) {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    uintptr_t address = 0;
    while (VirtualQueryEx(process, reinterpret_cast<LPCVOID>(address), &region, sizeof region) ==
           sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        // The next region starts just past this one, whether or not it was counted.
        uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (next <= address) // past the last region, the address wrapped around
            break;
        address = next;
    }
    return total;
}

double MiB(double bytes) {
    return bytes / (1 << 20);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    // The frequency is in counts per second, so the difference of two counter readings divided by
    // it gives seconds.
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}
