// What the benchmarks of setup.exe look at in a program they started: its windows and its
// memory, seen from outside, and the clock they time it by.
#pragma once

#include <windows.h>

// The first visible top-level window of the process; nullptr while it shows none.
HWND VisibleTopLevelWindow(DWORD processId);
// The memory committed to the process alone (its regions walked with VirtualQueryEx: committed
// and private), without the images and mapped files it shares with others.
SIZE_T CommittedPrivateBytes(HANDLE process);
double MiB(double bytes);

// The performance counter now, and the seconds between two of its readings.
LARGE_INTEGER Now();
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to);
