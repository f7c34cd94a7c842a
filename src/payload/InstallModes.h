// How a planned file treats a file that is already at its target.
#pragma once

#include <cstdint>

// imIfMissing: only when there is none; imIfChanged: also when its last-write time differs from
// the entry's date; imAlways: in any case.
enum TInstallMode : uint8_t { imIfMissing = 0, imIfChanged = 1, imAlways = 2 };

// Whether the files of a plan request are written whatever its mode says (on a destination that
// is not portable); the mode still marks the public files that were asked for only if missing.
enum TOverwrite : uint8_t { owByMode, owAlways };
