// Which Windows the tests run on: some outcomes differ for the 32-bit setup on 64-bit Windows
// ("Program Files (x86)", the 32-bit registry view).
#pragma once

#include <windows.h>

// True for a 32-bit program on 64-bit Windows.
inline bool RunsOn64BitWindows() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}
