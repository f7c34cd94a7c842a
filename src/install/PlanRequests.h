// The installation plan as data: which payload entries each chosen component installs, into
// which folder, in which mode and in which order, and when the files of the clip libraries of
// old versions are removed. The wizard carries the requests out (BuildInstallPlan).
#pragma once

#include "payload/InstallModes.h"

#include <cstdint>
#include <string>
#include <vector>

// Chosen components: bit n set for component n (0 to 7).
using TComponentSet = uint8_t;

constexpr TComponentSet ComponentBit(int component) {
    return static_cast<TComponentSet>(1u << component);
}

// The folder that a request's files go into.
enum TPlanFolder : uint8_t { pfDestination, pfSpellcheck, pfPublic };

struct TPlanRequest {
    int Component;    // the component that asks for it, and the plan list it fills
    const char* Name; // a payload entry, or a prefix ending with a backslash
    TPlanFolder Folder;
    TInstallMode Mode;
    bool Logged; // its files, and the folders made for them, get install-log lines
    const char* SavedAs = nullptr; // the file's name in the folder when not the entry's own
    bool UserFile = false;         // keeps its mode where every other file is written always
};

// The requests of one installation in plan order. The program's files come always; the
// clip library also without being chosen when the last version run predates its choice.
std::vector<TPlanRequest> PlanRequests(TComponentSet components, int32_t lastRunVer);

// True when the installation removes the files of the clip libraries of old versions.
bool RemovesOldClipFiles(TComponentSet components, int32_t lastRunVer);

// Those files, relative to the folder that held the old library, and the folder of theirs
// that goes as a whole.
std::vector<std::string> OldClipFiles();
extern const char kOldClipFolder[];
